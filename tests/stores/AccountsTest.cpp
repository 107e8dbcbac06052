// The accounts file, password sources and multi-status reading: no server needed.
#include "TestSupport.h"

#include "stores/Accounts.h"
#include "stores/caldav/DavXml.h"
#include "stores/caldav/Passwords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace linecal {
namespace {

using testing::readFile;

TEST(AccountsFile, KeepsEveryAccountInOrderAndNeverAPassword) {
    testing::TempDir dir;
    const auto file = dir.path / "config" / "accounts.conf";
    std::string problem;
    auto none = readAccounts(file, &problem);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    const std::vector<Account> accounts = {
        {"work", "https://dav.example.com/", "alice", std::nullopt},
        {"fast-mail.2", "https://caldav.fastmail.com/dav/", "bob@fastmail.com", "pass show 'dav;x' # \\ \"quoted\""},
    };
    ASSERT_TRUE(writeAccounts(file, accounts, &problem)) << problem;
    auto back = readAccounts(file, &problem);
    ASSERT_TRUE(back) << problem;
    ASSERT_EQ(back->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ((*back)[i].name, accounts[i].name);
        EXPECT_EQ((*back)[i].url, accounts[i].url);
        EXPECT_EQ((*back)[i].username, accounts[i].username);
        EXPECT_EQ((*back)[i].passwordCommand, accounts[i].passwordCommand);
    }
    EXPECT_EQ((*back)[0].address(), "alice@dav.example.com");
    EXPECT_EQ((*back)[1].address(), "bob@fastmail.com");
    EXPECT_NE(readFile(file).find("password=keyring"), std::string::npos);
}

TEST(AccountsFile, ADamagedFileIsReportedAndLeftAlone) {
    testing::TempDir dir;
    const auto file = dir.path / "accounts.conf";
    for (const std::string& text :
         {std::string("[work\nurl=https://x/\n"), std::string("[w\xff]\nurl=https://x/\n"),
          std::string("[work]\nurl=ftp://x/\nusername=a\n"), std::string("[work]\nurl=https://x/\n"),
          std::string("[a b]\nurl=https://x/\nusername=a\n")}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        std::string problem;
        EXPECT_FALSE(readAccounts(file, &problem)) << text;
        EXPECT_NE(problem.find(file.string()), std::string::npos) << problem;
        EXPECT_EQ(readFile(file), text);
    }
}

TEST(AccountsFile, OnlyUsableAccountsPass) {
    const struct {
        Account account;
        const char* problem;  // a word the problem holds; null when none
    } cases[] = {
        {{"work", "https://dav.example.com", "alice", {}}, nullptr},
        {{"", "https://dav.example.com", "alice", {}}, "name"},
        {{"my work", "https://dav.example.com", "alice", {}}, "letters"},
        {{"work", "dav.example.com", "alice", {}}, "URL"},
        {{"work", "https://", "alice", {}}, "URL"},
        {{"work", "https://alice:s3cret@dav.example.com/", "alice", {}}, "password"},
        {{"work", "https://alice@dav.example.com/", "alice", {}}, "user name or password"},
        {{"work", "https://dav.example.com", "", {}}, "user name"},
        {{"work", "https://dav.example.com", "alice\nurl=x", {}}, "one line"},
        {{"work", "https://dav.example.com", "alice", "a\nb"}, "one line"},
    };
    for (const auto& c : cases) {
        const std::string problem = accountProblem(c.account);
        if (!c.problem) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

TEST(Passwords, ComeFromTheCommandOrTheKeyring) {
    MemorySecrets keyring;
    Account viaKeyring{"work", "https://dav.example.com/", "alice", std::nullopt};
    std::string problem;
    EXPECT_FALSE(passwordFor(viaKeyring, keyring, &problem));
    EXPECT_NE(problem.find("linecal accounts add work"), std::string::npos);
    keyring.store(viaKeyring, "s3cret", nullptr);
    EXPECT_EQ(passwordFor(viaKeyring, keyring, &problem), "s3cret");
    Account moved = viaKeyring;
    moved.url = "https://elsewhere.example.com/";
    EXPECT_FALSE(passwordFor(moved, keyring, &problem)) << "a password goes only to the server it was given for";

    const struct {
        const char* command;
        std::optional<std::string> password;
    } commands[] = {
        {"printf 'pa ss\\nsecond line\\n'", "pa ss"},
        {"printf 'crlf\\r\\n'", "crlf"},
        {"printf ''", std::nullopt},
        {"echo secret; exit 1", std::nullopt},
        {"/nonexistent/program", std::nullopt},
    };
    for (const auto& c : commands) {
        Account viaCommand = viaKeyring;
        viaCommand.passwordCommand = c.command;
        problem.clear();
        EXPECT_EQ(passwordFor(viaCommand, keyring, &problem), c.password) << c.command;
        EXPECT_EQ(problem.empty(), c.password.has_value()) << problem;
    }
}

// True once no process of the group runs any more (waiting up to two seconds): a killed one may
// stay a zombie for a while, until the system's first process reaps it.
bool stopped(pid_t group) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        bool running = false;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string stat = readFile(entry.path() / "stat");
            const auto close = stat.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            int parent = 0, processGroup = 0;
            if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &processGroup) == 3 &&
                processGroup == group && state != 'Z' && state != 'X')
                running = true;
        }
        if (!running) return true;
        ::usleep(10000);
    }
    return false;
}

// A command that hangs is stopped at the limit with everything it started, and the error says so;
// one that is done is not waited for because something it left behind holds its output open.
TEST(Passwords, ACommandThatHangsIsStoppedWithEverythingItStarted) {
    testing::TempDir dir;
    const std::string pidFile = (dir.path / "pid").string();
    MemorySecrets keyring;
    Account account{"work", "https://dav.example.com/", "alice", std::nullopt};
    account.passwordCommand = "echo $$ > '" + pidFile + "'; printf partial; sleep 8; echo never";
    std::string problem;
    EXPECT_FALSE(passwordFor(account, keyring, &problem, std::chrono::milliseconds(300)));
    EXPECT_EQ(problem,
              "the password command of account work did not finish within 0.3 seconds; run it yourself to "
              "see why, or change it with `linecal accounts add`");
    EXPECT_TRUE(stopped(std::stoi(readFile(pidFile)))) << "the command's process group is stopped";

    account.passwordCommand = "echo $$ > '" + pidFile + "'; (sleep 8; :) & echo pw";
    EXPECT_EQ(passwordFor(account, keyring, &problem, std::chrono::seconds(5)), "pw") << problem;
    EXPECT_TRUE(stopped(std::stoi(readFile(pidFile)))) << "what the command left running is stopped too";
}

TEST(MultiStatus, ReadsThePropertiesAnyPrefixCarries) {
    const std::string reply = R"(<?xml version="1.0"?>
<x:multistatus xmlns:x="DAV:" xmlns:cal="urn:ietf:params:xml:ns:caldav" xmlns:ic="http://apple.com/ns/ical/">
 <x:response><x:href>/dav/home/</x:href>
  <x:propstat><x:prop><x:resourcetype><x:collection/></x:resourcetype></x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat>
 </x:response>
 <x:response><x:href>/dav/home/work/</x:href>
  <x:propstat><x:prop>
    <x:resourcetype><x:collection/><cal:calendar/></x:resourcetype>
    <x:displayname> Work &amp; Play </x:displayname>
    <ic:calendar-color>#FF0000FF</ic:calendar-color>
    <cal:supported-calendar-component-set><cal:comp name="VEVENT"/></cal:supported-calendar-component-set>
    <x:current-user-privilege-set><x:privilege><x:read/></x:privilege><x:privilege><x:write-content/></x:privilege></x:current-user-privilege-set>
  </x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat>
  <x:propstat><x:prop><x:displayname>ignored</x:displayname></x:prop><x:status>HTTP/1.1 404 Not Found</x:status></x:propstat>
 </x:response>
 <x:response><x:href>/dav/home/shared/</x:href>
  <x:propstat><x:prop><x:resourcetype><cal:calendar/></x:resourcetype>
    <x:current-user-privilege-set><x:privilege><x:read/></x:privilege><x:privilege><other:write xmlns:other="urn:other"/></x:privilege></x:current-user-privilege-set>
  </x:prop></x:propstat>
 </x:response>
</x:multistatus>)";
    std::string problem;
    auto resources = dav::parseMultistatus(reply, &problem);
    ASSERT_TRUE(resources) << problem;
    ASSERT_EQ(resources->size(), 3u);
    EXPECT_FALSE((*resources)[0].isCalendar);
    const auto& work = (*resources)[1];
    EXPECT_TRUE(work.isCalendar);
    EXPECT_EQ(work.displayName, "Work & Play");
    EXPECT_EQ(work.color, "#FF0000FF");
    EXPECT_EQ(work.components, std::vector<std::string>{"VEVENT"});
    EXPECT_TRUE(work.mayWriteContent());
    EXPECT_TRUE((*resources)[2].isCalendar);
    EXPECT_FALSE((*resources)[2].mayWriteContent()) << "a write privilege of another namespace is not DAV:write";

    for (const std::string& bad :
         {std::string("<multistatus xmlns=\"DAV:\">"), std::string("<multistatus/>"),
          std::string("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                      "<multistatus xmlns=\"DAV:\"><response><href>&e;</href></response></multistatus>")}) {
        auto parsed = dav::parseMultistatus(bad, &problem);
        if (parsed) {
            ASSERT_EQ(parsed->size(), 1u) << bad;
            EXPECT_EQ((*parsed)[0].href, "") << "external entities are never read";
        }
    }
}

}  // namespace
}  // namespace linecal
