// The four sound preferences read back from a real preferences file: missing or
// mistyped keys take their defaults, a stored name outside the tables is kept as it is.
#include <gtest/gtest.h>

#include "harness/test_env.h"
#include "platform/desktop/preferences.h"
#include "services/focus/sound_names.h"

using namespace tamrivel;
using namespace tamrivel::focus;

namespace {

struct StoredCase {
    const char* name;
    std::function<void(desktop::Preferences&)> store;
    SoundChoice expected;
};

class SoundChoiceRead : public tamrivel::test::DataDirTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(SoundChoiceRead, KeepsWhatIsStoredAndDefaultsWhatIsNot) {
    const QString path = dataDir.root() + QStringLiteral("/preferences.json");
    {
        auto prefs = desktop::Preferences::load(path);
        GetParam().store(*prefs);
    }
    auto prefs = desktop::Preferences::load(path);
    EXPECT_EQ(readSoundChoice(*prefs), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoundChoiceRead,
    ::testing::Values(
        StoredCase{"nothing", [](desktop::Preferences&) {}, SoundChoice{false, "Bell", false, "Rain"}},
        StoredCase{"written", [](desktop::Preferences& p) { writeSoundChoice(p, {true, "Chime", true, "Ocean"}); },
                   SoundChoice{true, "Chime", true, "Ocean"}},
        StoredCase{"namesOutsideTheTables",
                   [](desktop::Preferences& p) { writeSoundChoice(p, {true, "Gong", true, "Storm"}); },
                   SoundChoice{true, "Gong", true, "Storm"}},
        StoredCase{"mistyped",
                   [](desktop::Preferences& p) {
                       p.setString("alertEnabled", "yes");
                       p.setBool("alertSound", true);
                       p.setBool("whiteNoise", false);
                   },
                   SoundChoice{false, "Bell", false, "Rain"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundNames, TheTablesAndTheirTexts) {
    EXPECT_EQ(alertSoundNames(), (QStringList{"Bell", "Chime", "Digital"}));
    EXPECT_EQ(whiteNoiseNames(), (QStringList{"Rain", "Forest", "Ocean", "Wind"}));
    EXPECT_EQ(soundLabel(alertSounds(), "Digital", true), QString::fromUtf8("数码"));
    EXPECT_EQ(soundLabel(whiteNoises(), "Wind", false), "Wind");
    EXPECT_EQ(soundLabel(whiteNoises(), "Storm", true), "Storm");  // outside the table: as it is
}

}  // namespace
