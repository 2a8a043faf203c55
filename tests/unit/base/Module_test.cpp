/*
 * Checks that moduleEntry finds the entry point of each module the build ships. For a missing
 * library or symbol it must return null and write a reason into the error text.
 */
#include "FtpTransport.h"
#include "Module.h"
#include "WebcamFeed.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Module, TheBuildsModulesAreFoundWithTheirEntries) {
    for (const auto &[module, entry] :
         {std::pair{FtpModule, FtpTransportEntry}, std::pair{WebcamModule, WebcamFeedEntry}}) {
        QString error;
        EXPECT_NE(moduleEntry(module, entry, &error), nullptr)
            << module << ": " << error.toStdString();
    }
}

TEST(Module, AMissingModuleOrEntryGivesNothingAndTheReason) {
    QString error;
    EXPECT_EQ(moduleEntry("gibt-es-nicht", "quilma_entry", &error), nullptr);
    // The reason names the path that was tried: the module name sits between the libquilma- prefix
    // and the .so suffix, inside moduleFolder().
    EXPECT_TRUE(error.contains(moduleFolder() + QStringLiteral("/libquilma-gibt-es-nicht.so")))
        << error.toStdString();

    error.clear();
    EXPECT_EQ(moduleEntry(FtpModule, "quilma_gibt_es_nicht", &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("quilma_gibt_es_nicht"))) << error.toStdString();
}
