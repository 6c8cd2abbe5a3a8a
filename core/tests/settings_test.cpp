#include <gtest/gtest.h>

#include <cstdlib>

#include "core/messages.h"
#include "core/settings.h"
#include "core/text.h"
#include "tests/temp_dir.h"

using namespace vinra::core;
using vinra::testing::ReadBytes;
using vinra::testing::TempDir;
using vinra::testing::WriteBytes;

TEST(Settings, MissingFileGivesDefaultsAndIsCreatedOnFirstWrite) {
    TempDir dir;
    SettingsFile file(dir.path() / "RAVAROZ.INI");
    Settings s = file.Load();
    EXPECT_EQ(s.language, -1);
    EXPECT_EQ(s.lastPool, "S");
    EXPECT_TRUE(s.fillAll);
    EXPECT_TRUE(s.closeProgram);
    EXPECT_FALSE(s.lastSaved);
    EXPECT_FALSE(s.debug);
    EXPECT_FALSE(s.postAfterGuide);  // a bet goes out only when the player switched it on
    EXPECT_TRUE(file.ShowPool("Veikkaus"));
    EXPECT_EQ(file.Sound("GoalUp"), "good.wav");
    EXPECT_FALSE(std::filesystem::exists(file.path()));
    file.WriteBool("General", "Fillall", false);
    EXPECT_FALSE(SettingsFile(file.path()).Load().fillAll);
}

TEST(Settings, ReadsValuesAndFallsBackForBadNumbers) {
    TempDir dir;
    WriteBytes(dir.path() / "RAVAROZ.INI",
               "[General]\r\nLanguage=30000\r\nLastPool=\r\nDebug=1\r\nGameWizTab=x\r\nFillall=0\r\n"
               "[URL]\r\nUseProxy=1\r\nServer=proxy.local\r\nPort=3128\r\n");
    Settings s = SettingsFile(dir.path() / "RAVAROZ.INI").Load();
    EXPECT_EQ(s.language, 30000);
    EXPECT_EQ(s.lastPool, "S");
    EXPECT_TRUE(s.debug);
    EXPECT_EQ(s.gameWizTab, 0);
    EXPECT_FALSE(s.fillAll);
    EXPECT_TRUE(s.proxy.use);
    EXPECT_EQ(s.proxy.host, "proxy.local");
    EXPECT_EQ(s.proxy.port, "3128");
}

TEST(Settings, ProxyTexts) {
    struct Case {
        const char* text;
        const char* host;
        const char* port;
    };
    const Case cases[] = {
        {"http=web:8080;https=secure:443;ftp=f:21", "web", "8080"},
        {"http://proxy.example:3128/", "proxy.example", "3128"},
        {"http://user:secret@proxy.example:3128", "proxy.example", "3128"},
        {"proxy.example:80", "proxy.example", "80"},
        {"proxy.example", "proxy.example", ""},
        {"http://[::1]:8888", "[::1]", "8888"},
    };
    for (const auto& c : cases) {
        auto p = ParseProxyText(c.text);
        EXPECT_TRUE(p.use) << c.text;
        EXPECT_EQ(p.host, c.host) << c.text;
        EXPECT_EQ(p.port, c.port) << c.text;
    }
    EXPECT_FALSE(ParseProxyText("").use);
}

TEST(Settings, RecentFiles) {
    TempDir dir;
    auto make = [&](const std::string& name) {
        WriteBytes(dir.path() / name, "[Info]\r\n");
        return dir.path() / name;
    };
    const auto a = make("a.1x2"), b = make("b.1x2"), c = make("c.1x2"), d = make("d.1x2"), e = make("e.1x2");

    // The list stops at the first entry whose file is gone, even when later ones exist.
    IniFile ini;
    ini.WriteString("Files", "0", a.string());
    ini.WriteString("Files", "1", (dir.path() / "gone.1x2").string());
    ini.WriteString("Files", "2", c.string());
    RecentFiles recent;
    recent.Load(ini);
    ASSERT_EQ(recent.entries().size(), 1u);

    recent.Add(b);
    recent.Add(c);
    recent.Add(d);  // d c b a
    recent.Add(b);  // already third: b d c a
    std::vector<std::filesystem::path> paths;
    for (auto& r : recent.entries()) paths.push_back(r.path);
    EXPECT_EQ(paths, (std::vector<std::filesystem::path>{b, d, c, a}));
    recent.Add(e);  // e b d c, a falls out
    recent.Add(dir.path() / "missing.1x2");
    recent.Add(e);
    paths.clear();
    for (auto& r : recent.entries()) paths.push_back(r.path);
    EXPECT_EQ(paths, (std::vector<std::filesystem::path>{e, b, d, c}));

    // Stored and read back.
    IniFile out;
    recent.Store(out);
    RecentFiles back;
    back.Load(out);
    EXPECT_EQ(back.entries().size(), 4u);

    // Long names: 37 characters and "...", never inside a UTF-8 sequence.
    const std::string long45 = std::string(41, 'x') + ".1x2";
    EXPECT_EQ(RecentDisplayName(long45), std::string(37, 'x') + "...");
    std::string umlauts;
    for (int i = 0; i < 45; ++i) umlauts += "\xC3\xB6";  // ö
    EXPECT_EQ(RecentDisplayName(umlauts), umlauts.substr(0, 74) + "...");
    EXPECT_EQ(RecentDisplayName("short.1x2"), "short.1x2");
}

TEST(Settings, ExitKeysAndFirstStartLanguage) {
    TempDir dir;
    WriteBytes(dir.path() / "RAVAROZ.INI", "; kept\r\n[General]\r\nDebug=1\r\n");
    SettingsFile file(dir.path() / "RAVAROZ.INI");
    Settings s = file.Load();
    s.language = LangNorwegian;
    file.WriteShowPoolForLanguage(LangNorwegian);
    EXPECT_EQ(StartPoolOfLanguage(LangNorwegian), "C");
    file.SaveOnExit(s, StartPoolOfLanguage(s.language));
    SettingsFile again(file.path());
    Settings r = again.Load();
    EXPECT_EQ(r.language, LangNorwegian);
    EXPECT_EQ(r.lastPool, "C");
    EXPECT_EQ(r.lastInstall, "7.51");
    EXPECT_TRUE(r.debug);
    EXPECT_TRUE(again.ShowPool("Norsk Tipping"));
    for (const char* other : {"Svenska Spel", "Unibet", "Dansk Tipstjeneste", "Veikkaus"})
        EXPECT_FALSE(again.ShowPool(other)) << other;
    EXPECT_EQ(ReadBytes(file.path()).rfind("; kept\r\n", 0), 0u);
}

TEST(Settings, FirstStartListsTheOperatorOfTheStartPoolOnly) {
    const std::pair<int, const char*> cases[] = {{LangSwedish, "Svenska Spel"},
                                                 {LangEnglish, "Unibet"},
                                                 {LangDanish, "Dansk Tipstjeneste"},
                                                 {LangNorwegian, "Norsk Tipping"},
                                                 {LangFinnish, "Veikkaus"}};
    for (const auto& [base, shown] : cases) {
        SCOPED_TRACE(shown);
        TempDir dir;
        SettingsFile file(dir.path() / "RAVAROZ.INI");
        file.WriteShowPoolForLanguage(base);
        for (const auto& [other, op] : cases) EXPECT_EQ(file.ShowPool(op), other == base) << op;
    }
}

TEST(Messages, FormatFillsPlaceholdersWithoutPrintf) {
    EXPECT_EQ(FormatMsg("%f %% chans of at least %d row(s) with %d matches.", {87.5, 1LL, 13LL}),
              "87,50 % chans of at least 1 row(s) with 13 matches.");
    EXPECT_EQ(FormatMsg("%s %s.1x2", {std::string("Stryktipset"), std::string("2009-28")}), "Stryktipset 2009-28.1x2");
    EXPECT_EQ(FormatMsg("%.1f|%d|%s|%n|%x", {2.25, 3LL}), "2,2|3||%n|%x");  // unknown conversions stay text
    EXPECT_EQ(FormatMsg("%s", {std::string("%d %s")}), "%d %s");            // values are never re-read
}

TEST(Messages, TableParsesFiveLanguages) {
    auto rows = ParseMessageTable(
        "1\tL\xC3\xA4ser\tLoading...\tIndl\xC3\xA6ser\tLaster\tLadataan\n"
        "599\ta\\n\\nb\tA\\n\\nB\tc\td\te\nbad\tx\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].number, 599);
    EXPECT_EQ(rows[1].texts[1], "A\n\nB");
    // The compiled table answers by base + number.
    EXPECT_EQ(MsgIn(LangEnglish, 1), "Loading...");
    SetCurrentLanguage(LangEnglish);
    EXPECT_EQ(Msg(1), "Loading...");
    EXPECT_EQ(Msg(9999), "");
}
