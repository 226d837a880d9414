/*
 * Checks PowerFile: a missing file gives the defaults with Missing set, a written setup reads back
 * equal, and each refused JSON names the offending key or reason together with the file name. A
 * preset name in the file fills in the figures the file leaves out.
 */
#include "power/PowerFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PowerFile, RoundTripsAndMissingIsTheDefault) {
    QTemporaryDir dir;
    // The new temporary directory holds no file, so the result is marked Missing and contains the
    // defaults.
    const PowerFile::Result missing = PowerFile::Read(dir.path());
    EXPECT_TRUE(missing.Missing);
    EXPECT_EQ(missing.Setup.Type.Name, "ws2812b");
    EXPECT_FALSE(missing.Setup.Supply.Known());

    PowerSetup setup;
    // The type has distinct channel figures and the largest-channel flag set, so the round trip
    // checks every field.
    setup.Type = LedType{"custom", {}, 12.5, 10, 9, 0.5, true};
    setup.Supply = PowerSupply{12, 4, 120};
    // An empty error string means the write succeeded.
    ASSERT_EQ(PowerFile::Write(dir.path(), setup), QString());
    const PowerFile::Result read = PowerFile::Read(dir.path());
    EXPECT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
    EXPECT_EQ(read.Setup, setup);
}

TEST(PowerFile, ARefusedFileSaysWhy) {
    const struct {
        const char* Json;
        const char* Reason;
    } cases[] = {
        {"[]", "not a JSON object"},
        {R"({"format": "other", "version": 1})", "\"format\""},
        {R"({"format": "kelvorn-power", "version": 2})", "version 2"},
        {R"({"format": "kelvorn-power", "version": 1, "ledType": {"red": -1}})", "\"red\""},
        {R"({"format": "kelvorn-power", "version": 1, "ledType": {"red": "16"}})", "\"red\""},
        {R"({"format": "kelvorn-power", "version": 1, "supply": {"amps": 1e9}})", "\"amps\""},
        {R"({"format": "kelvorn-power", "version": 1, "supply": 5})", "\"supply\""},
        {R"({"format": "kelvorn-power", "version": 1, "ledType": {"largestChannel": 1}})", "largestChannel"},
    };
    for (const auto& c : cases) {
        QString error;
        // Each case must fail, and its message must contain both the reason fragment and the file
        // name.
        EXPECT_FALSE(PowerFile::FromJson(c.Json, &error)) << c.Json;
        EXPECT_TRUE(error.contains(QLatin1String(c.Reason))) << error.toStdString();
        EXPECT_TRUE(error.contains(PowerFile::FileName)) << error.toStdString();
    }
}

TEST(PowerFile, APresetNameFillsTheFiguresTheFileLeavesOut) {
    const auto setup = PowerFile::FromJson(
        R"({"format": "kelvorn-power", "version": 1, "ledType": {"name": "55ma", "idle": 0}})");
    ASSERT_TRUE(setup);
    // The "55ma" preset supplies the channel figures, while the file's idle value of 0 replaces
    // the preset's idle figure.
    EXPECT_DOUBLE_EQ(setup->Type.RedMa, 55.0 / 3);
    EXPECT_DOUBLE_EQ(setup->Type.IdleMa, 0);
}

} // namespace
