// Reading the three start-up settings ("Breite", "Höhe", "CHilfe") from settings stores
// of growing size and depth, against QSettings reading the same values from an INI file
// with as many keys. "Changed" runs see a file that changed before every read (so it is
// parsed each time); "unchanged" runs see the same file again. 95000 keys make a store just
// under the 4 MB limit.
//   build/bench/bench_settings_store --benchmark_repetitions=3
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "Registry.h"
#include "Settings.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

namespace registry = platform::registry;

const QByteArray Header = "Windows Registry Editor Version 5.00\n";

QByteArray manyKeys(int keys, int width) {
    QByteArray text = Header + "[HKEY_CURRENT_USER\\Quilma]\n\"Breite\"=\"" +
                      QByteArray::number(width) + "\"\n\"Höhe\"=\"208\"\n\"CHilfe\"=\"-1\"\n";
    for (int i = 0; i < keys; ++i)
        text += "[HKEY_CURRENT_USER\\Quilma\\k" + QByteArray::number(i) + "]\n\"v\"=\"1\"\n";
    return text;
}

QByteArray deepKey(int depth, int width) {
    QByteArray text = manyKeys(0, width) + "[HKEY_CURRENT_USER";
    for (int i = 0; i < depth; ++i)
        text += "\\a";
    return text + "]\n";
}

QByteArray iniFile(int keys, int width) {
    QByteArray text = "[Quilma]\nBreite=" + QByteArray::number(width) + "\nH%F6he=208\nCHilfe=-1\n";
    for (int i = 0; i < keys; ++i)
        text += "[Quilma/k" + QByteArray::number(i) + "]\nv=1\n";
    return text;
}

void put(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

template <QByteArray (*Make)(int, int)> void quilmaRead(benchmark::State &state, bool changed) {
    QTemporaryDir dir;
    registry::setStoreFolders(dir.path(), dir.path() + QStringLiteral("/machine"));
    const QString file = registry::storeFile(registry::HKEY_CURRENT_USER);
    put(file, Make(int(state.range(0)), 100));
    int width = 100;
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            width = width == 100 ? 101 : 100; // same size, other content
            put(file, Make(int(state.range(0)), width));
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(settings::readCaptureWidth());
        benchmark::DoNotOptimize(settings::readCaptureHeight());
        benchmark::DoNotOptimize(settings::readCaptureHelp());
    }
    state.SetLabel(QByteArray::number(QFile(file).size()).append(" bytes").constData());
    registry::setStoreFolders({}, {});
}

void qsettingsRead(benchmark::State &state, bool changed) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("quilma.ini"));
    put(file, iniFile(int(state.range(0)), 100));
    int width = 100;
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            width = width == 100 ? 101 : 100;
            put(file, iniFile(int(state.range(0)), width));
            state.ResumeTiming();
        }
        // A fresh object reads the file, as a program's start does.
        QSettings store(file, QSettings::IniFormat);
        benchmark::DoNotOptimize(store.value(QStringLiteral("Quilma/Breite")).toInt());
        benchmark::DoNotOptimize(store.value(QStringLiteral("Quilma/Höhe")).toInt());
        benchmark::DoNotOptimize(store.value(QStringLiteral("Quilma/CHilfe")).toInt());
    }
    state.SetLabel(QByteArray::number(QFile(file).size()).append(" bytes").constData());
}

void BM_Quilma_ManyKeys_Changed(benchmark::State &s) {
    quilmaRead<manyKeys>(s, true);
}
void BM_QSettings_ManyKeys_Changed(benchmark::State &s) {
    qsettingsRead(s, true);
}
void BM_Quilma_ManyKeys_Unchanged(benchmark::State &s) {
    quilmaRead<manyKeys>(s, false);
}
void BM_QSettings_ManyKeys_Unchanged(benchmark::State &s) {
    qsettingsRead(s, false);
}
void BM_Quilma_DeepKey_Changed(benchmark::State &s) {
    quilmaRead<deepKey>(s, true);
}

} // namespace

// Run with --benchmark_enable_random_interleaving=true so that load from elsewhere falls on
// both alike.
BENCHMARK(BM_Quilma_ManyKeys_Changed)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(95000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettings_ManyKeys_Changed)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(95000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quilma_ManyKeys_Unchanged)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(95000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettings_ManyKeys_Unchanged)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(95000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quilma_DeepKey_Changed)
    ->Arg(4000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
