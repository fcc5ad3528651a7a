// The login state: reports of the user's logins to the login-information
// service (at login, periodically while the terminal runs, when the main
// window closes), the service's two answers ("login": may this login go on;
// "runstatus": the account's trading rights), and the computer's adapter
// address that every report carries.
//
// The service is "/Login/reclogininfoB.ashx" on the host of the setting
// "LoginInfoServer" of config/sysset.json ("host" or "host:port"; default the
// business web server of the server table). The setting "LoginReportExempt"
// lists user ids, joined by "|", for which no report is ever sent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Report kinds.
inline constexpr int kLoginReportLogin = 1;     // the login window
inline constexpr int kLoginReportPeriodic = 2;  // the trading logic's periodic routine
inline constexpr int kLoginReportClose = -1;    // the main window closes

// "login" answers that callers act on.
inline constexpr int kLoginRefused = 0;      // kind 1: refuse with "此帐号已登录!"
inline constexpr int kLoginCloseWindow = 2;  // kind 2: close the main window

// Reports one user. A periodic report no more than 30 s after the previous
// periodic one sends nothing and gives -1. The reply's "login", or -1 when no
// report was made or no reply could be read.
int User_ReportLoginStatus(int kind, const std::string& userId, const std::string& userTypeName);
// Reports each user id in order (ids of the exemption list skipped); the
// "login" of the last report sent, -1 when none was.
int User_ReportLoginStatusAll(const std::vector<std::string>& userIds,
                              const std::string& userTypeName, int kind);
// The request address: the service, then "?appKey=" and the seven fields
// user id | kind | adapter address | type code | "1" | program version | random number.
void User_BuildLoginInfoUrl(std::string& url, const std::string& userId,
                            const std::string& userTypeCode, int kind);
// Sends the request (up to three attempts, 6 s each); the reply's "login", or
// -1 when nothing came back or the reply is not JSON (the run status then
// keeps its value). A parsed reply sets the run status to its "runstatus" (0
// when missing).
int User_SendLoginInfo(const std::string& url);

// The user-type code of a type name ("量化" -> "lh"); a name not in the table
// is its own code.
std::string User_GetUserTypeCode(const std::string& typeName);

// 1 when the adapter address is known (kept from the first success), 0 when
// the computer's adapters cannot be read (logged).
int GetMac();
// "XX-XX-XX-XX-XX-XX", upper-case hexadecimal; empty while unknown.
std::string User_GetAdapterAddress();

// The account's run status from the last parsed reply (1 before any).
int User_GetRunStatus();
// The refusal an order gets from the run status in the real trading
// environment, "" when it may go: an order window refuses every order at run
// status 2 ("已禁止开仓，请和管理员联系") and 3 ("已禁止交易，请和管理员联系"); the
// list notebook's trading commands are refused at 3 only.
std::string User_GetOrderRefusal(bool listCommand);
// Title of the refusal's message box.
inline constexpr const char* kOrderRefusalTitle = "温馨提示";

// The login request of the login window for the business web server's host:
// appKey "1" (domestic edition) or "2", the user name, the password as the
// sign and the brand short name. The result carries the password: never log it.
void User_BuildLoginUrl(const std::string& host, const std::string& userName,
                        const std::string& password, std::string& url);

// Tests: the clock of the periodic reports (milliseconds, steady), the
// adapter reader (false: no adapter). Empty functions restore the system's.
void User_SetLoginClock(std::function<std::int64_t()> milliseconds);
void User_SetAdapterReader(std::function<bool(unsigned char mac[6])> reader);
// Tests: forget the cached version, adapter address, run status and the time
// of the last periodic report.
void User_ResetLoginState();
