// The security-program and firewall checks over the process list and firewall states they are
// given, and which processes count as showing a window over the window list given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <vector>

#include "engine/FirewallCheck.h"
#include "engine/ProcessList.h"
#include "engine/SecurityProgramCheck.h"
#include "platform/IFirewall.h"
#include "platform/IProcessTable.h"
#include "platform/IWindowList.h"

namespace pellora::detect {
namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A finding puts its text before the send_ entry, the reverse of the firewall report. In the case
// with four programs rstray.exe is given first, but baiduan.exe leads the line because the process
// names are sorted.
TEST(SecurityProgramCheck, NamesEveryRunningProgramOfTheTableOnOneLine) {
    const struct {
        ProcessMap processes;
        QStringList report;
    } cases[] = {
        {{{"bash", 10}, {"jov.exe", 11}}, {u("开始检测安全软件"), u("未发现安全卫士软件")}},
        // Upper case still matches; the table's name is written.
        {{{"AVP.EXE", 12}}, {u("开始检测安全软件"), u("卡巴斯基 正在运行"), "send_virus_detect_failed"}},
        // In the order of the process names' bytes.
        {{{"zelvortray.exe", 13}, {"360tray.exe", 14}, {"init", 1}},
         {u("开始检测安全软件"), u("360安全卫士 Zelvor 正在运行"), "send_virus_detect_failed"}},
        {{{"rstray.exe", 1}, {"qqpctray.exe", 2}, {"mfefire.exe", 3}, {"baiduan.exe", 4}},
         {u("开始检测安全软件"), u("百度管家 迈克菲 电脑管家 瑞星杀毒 正在运行"),
          "send_virus_detect_failed"}},
        // Only whole names count.
        {{{"360tray.exe.bak", 15}, {"avp", 16}}, {u("开始检测安全软件"), u("未发现安全卫士软件")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecurityProgramCheck::detectVirus(c.processes).describe(), c.report)
            << c.report.join('|').toStdString();
    }
}

// Answers with the states it was given and records which profiles were asked for, in order. In the
// cases below 0 is off, 1 is on and -1 is unreadable.
class FixedFirewall : public IFirewall {
public:
    FixedFirewall(int domain, int privateState, int publicState)
        : domain_(domain), private_(privateState), public_(publicState) {}

    int profileState(FirewallProfile profile) override {
        asked.push_back(profile);
        switch (profile) {
            case FirewallProfile::Domain:
                return domain_;
            case FirewallProfile::Private:
                return private_;
            case FirewallProfile::Public:
                return public_;
        }
        // Reached only for a value outside the enumeration, and then reads as unreadable.
        return -1;
    }
    std::vector<FirewallProfile> asked;

private:
    int domain_;
    int private_;
    int public_;
};

// An unreadable profile outweighs the others: with domain and private on and public at -1, the
// report says the state cannot be checked. The domain text appears only when the domain profile
// alone is on; with public on as well, the general text is given.
TEST(FirewallCheck, ReportsTheFirstOfUnreadableOnDomainOnOrOff) {
    const struct {
        int domain;
        int privateState;
        int publicState;
        QStringList report;
    } cases[] = {
        {0, 0, 0, {u("防火墙为关闭状态")}},
        {1, 0, 0, {"send_firewall_detect_failed", u("域防火墙为打开状态")}},
        {0, 1, 0, {"send_firewall_detect_failed", u("防火墙为打开状态")}},
        {1, 0, 1, {"send_firewall_detect_failed", u("防火墙为打开状态")}},
        {-1, 0, 0, {"send_firewall_detect_failed", u("无法检查防火墙状态")}},
        {1, 1, -1, {"send_firewall_detect_failed", u("无法检查防火墙状态")}},
    };
    for (const auto& c : cases) {
        // Made anew for each case because the record of asked profiles only grows.
        FixedFirewall firewall(c.domain, c.privateState, c.publicState);
        EXPECT_EQ(FirewallCheck::detectFirewall(firewall).describe(), c.report)
            << c.report.join('|').toStdString();
        // All three profiles are asked even when the first, public, is already unreadable.
        EXPECT_EQ(firewall.asked,
                  std::vector<FirewallProfile>(
                      {FirewallProfile::Public, FirewallProfile::Private, FirewallProfile::Domain}));
    }
}

class FixedProcesses : public IProcessTable {
public:
    explicit FixedProcesses(std::vector<ProcessInfo> processes) : processes_(std::move(processes)) {}
    std::vector<ProcessInfo> processes() const override { return processes_; }
    // Gives the first entry with this pid, or nothing when the table has none.
    std::optional<ProcessInfo> process(qint64 pid) const override {
        for (const ProcessInfo& process : processes_) {
            if (process.pid == pid) {
                return process;
            }
        }
        return std::nullopt;
    }
    // Ends nothing: the pids are made up and could belong to real processes.
    bool terminate(const ProcessInfo&) override { return false; }

private:
    std::vector<ProcessInfo> processes_;
};

// No value means that the windows could not be listed; an empty vector means that they were listed
// and there were none.
class FixedWindows : public IWindowList {
public:
    explicit FixedWindows(std::optional<std::vector<qint64>> pids) : pids_(std::move(pids)) {}
    std::optional<std::vector<qint64>> visibleWindowProcesses() const override { return pids_; }

private:
    std::optional<std::vector<qint64>> pids_;
};

// Where the windows cannot be listed, each office program of the user counts as showing one, as
// it does for the restart: the checks before it then wait for it too.
TEST(ProcessList, WithoutAWindowListTheUsersOfficeProgramsCountAsShowingOne) {
    const uid_t self = getuid();
    // Without a window list, 11 and 12 count, the latter although it lies in another folder. The
    // cloud service 13 does not, nor does 14, which belongs to another user, nor bash.
    const FixedProcesses table({{11, "jov.exe", "/opt/jov/jov.exe", self, self},
                                {12, "JovCalc.exe", "/elsewhere/JovCalc.exe", self, self},
                                {13, "jovcloudsvr.exe", "/opt/jov/jovcloudsvr.exe", self, self},
                                {14, "jovshow.exe", "", self + 1, self + 1},
                                {15, "bash", "/bin/bash", self, self}});
    // With a list, its pids alone decide: 13 and 15 are counted although neither counts without
    // one. An empty list counts nothing and is still a success.
    const struct {
        const char* name;
        std::optional<std::vector<qint64>> windows;
        bool listed;
        ProcessMap counted;
    } cases[] = {
        {"no window list", std::nullopt, false, {{"JovCalc.exe", 12}, {"jov.exe", 11}}},
        {"listed: only the windows' processes",
         std::vector<qint64>{13, 15},
         true,
         {{"bash", 15}, {"jovcloudsvr.exe", 13}}},
        {"listed, no window", std::vector<qint64>{}, true, {}},
    };
    for (const auto& c : cases) {
        ProcessMap counted;
        EXPECT_EQ(listWindowProcesses(FixedWindows(c.windows), table, counted), c.listed) << c.name;
        EXPECT_EQ(counted, c.counted) << c.name;
    }
}

}  // namespace
}  // namespace pellora::detect
