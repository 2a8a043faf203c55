#include "AllocationCount.h"
#include "RegistryText.h"

#include <gtest/gtest.h>

namespace registry = platform::registry;

namespace {

const QByteArray Header = "Windows Registry Editor Version 5.00\n";
const QString Root = QStringLiteral("HKEY_CURRENT_USER");

// n keys below "Quilma", named by `name` and a number, of one value each.
QByteArray keysStore(int n, const QByteArray &name) {
    QByteArray text = Header;
    for (int i = 0; i < n; ++i)
        text += "[HKEY_CURRENT_USER\\Quilma\\" + name + QByteArray::number(i) + "]\n\"" + name +
                "\"=\"1\"\n";
    return text;
}

QByteArray valuesStore(int n) {
    QByteArray text = Header + "[HKEY_CURRENT_USER\\Quilma]\n";
    for (int i = 0; i < n; ++i)
        text += "\"v" + QByteArray::number(i) + "\"=hex:01,02\n";
    return text;
}

QByteArray deepStore(int n) {
    QByteArray text = Header + "[HKEY_CURRENT_USER";
    for (int i = 0; i < n; ++i)
        text += "\\a";
    return text + "]\n@=dword:1\n";
}

} // namespace

// A store near the size limit holds some 95000 keys: an allocation or two per key or value
// made start-up wait. The buffers of the hive may grow in steps; nothing may grow per entry.
TEST(RegistryText, ParsingAndLookingUpMakeNoAllocationPerKeyOrValue) {
    if (!AllocationCount::available())
        GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    constexpr int Entries = 20000;
    struct Case {
        const char *name;
        QByteArray text;
        QString key;   // looked up in another spelling
        QString value; // in the last key
    };
    const Case cases[] = {
        {"keys", keysStore(Entries, "k"), QStringLiteral("QUILMA\\K19999"), QStringLiteral("K")},
        {"keys of non-ASCII names",
         keysStore(Entries, "Gr\xc3\xb6\xc3\x9f"
                            "e"),
         QStringLiteral("quilma\\GRÖßE19999"), QStringLiteral("gRÖßE")},
        {"values of one key", valuesStore(Entries), QStringLiteral("quilma"),
         QStringLiteral("V19999")},
        {"a key of many levels", deepStore(Entries),
         QString(QStringLiteral("\\A")).repeated(Entries), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        registry::ParseError error;
        std::optional<registry::Hive> hive;
        {
            AllocationCount parse;
            hive = registry::parseStore(c.text, Root, error);
            EXPECT_LT(parse.count(), 100u);
        }
        ASSERT_TRUE(hive) << error.line << ": " << error.what.toStdString();
        ASSERT_GT(hive->keys.size() + hive->values.size(), size_t(Entries));

        AllocationCount lookUp;
        const int key = registry::findKey(*hive, c.key);
        ASSERT_GE(key, 0);
        const registry::Value *value = registry::findValue(*hive, key, c.value);
        EXPECT_EQ(lookUp.count(), 0u);
        ASSERT_TRUE(value);
    }
}
