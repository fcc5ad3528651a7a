// The installation folder, the table of the terminal's data files, the server
// table, the settings cache of "config/sysset.json", the launch of the suite's
// tool programs, and plain file helpers on paths below the installation folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The kinds of server endpoint the suite talks to.
enum SERVER_TYPE {
  SERVER_HISDATA = 0,   // history-data server (port 9010)
  SERVER_BUSINESS = 1,  // business web server (port 80)
  SERVER_MQTT = 2,      // MQTT quote server (port 1883)
  SERVER_TICK = 3,      // tick-data server (port 9018)
};

// Relative paths of the data files, read by index.
using DataFileTable = std::vector<std::string>;
// The terminal's table (index 0 "update/Instrument.json" ... 11 "update/SpreadInstrument.json").
const DataFileTable& File_TerminalDataFiles();

// Installation folder with a trailing '/'.
std::string File_GetInstallDir();
std::u16string File_GetInstallDirW();
// "<install>/config/" when that folder exists, else "".
std::string Path_GetConfigDir();
// "<install>/config/config.ini" when that file exists, else "".
std::string Path_GetConfigIniPath();

// Start-up: records the start time, registers the table and reads the business
// server from config.ini ([BusinessServer] IP and Port). False only when an IP
// is configured without a Port.
bool File_Init(const DataFileTable* table);
// Shutdown: forgets the table and empties the indicator list.
void File_Release();
std::string File_GetSysStartTime();
void File_SetSystemType(int marketType);
int File_GetSystemType();

// Server table.
bool File_GetSeverValue(std::string& host, int& port, int kind);
void File_SetMqttAndHisServer(const std::string& mqttHost, const std::string& mqttPort,
                              const std::string& hisHost, const std::string& hisPort);
void File_SetTickServer(const std::string& host, const std::string& port);
void File_SetBusinessServer(const std::string& host, const std::string& port);
// Empties every entry of the server table, pinned LAN servers too (a fresh start).
void File_ClearServers();
// "http://host:port" (or the scheme given) of a service whose address is the
// setting `settingKey` of config/sysset.json ("host", "host:port" or a URL),
// by default the server table's entry of `defaultKind` (its host on
// `defaultPort` when that is given: a service beside that server).
std::string File_GetServiceAddress(const std::string& settingKey, int defaultKind, int defaultPort = 0);
// A host set locally for a LAN server ("192.x.x.x"), which the servers named
// by market data or a launch argument do not replace.
bool File_IsPinnedServerHost(const std::string& host);
// The business web server used when config.ini names none: the setting
// "BusinessServerHost" of config/sysset.json, else 127.0.0.1.
std::string File_GetBuiltinBusinessHost();
// The tick-data server the replay program points its server entries at: the
// setting "TickServerHost" of config/sysset.json, else 127.0.0.1.
std::string File_GetBuiltinTickServerHost();

// The one argument of the suite's tool programs: "user|mqttHost|mqttPort|hisHost|hisPort".
std::string File_GetLaunchArgs(const std::string& userId);
// The argument with "|" + extra when extra is not empty, blanks then sent as "&&&".
std::string File_BuildLaunchArgument(const std::string& userId, const std::string& extra);

// What a tool program reads back from its argument.
struct ProgramLaunchArgs {
  std::string userId;
  std::string mqttHost;
  int mqttPort = 0;
  std::string hisHost;
  int hisPort = 0;
  std::vector<std::string> extra;  // fields after the fifth
};
// Split the argument ("&&&" read back as blanks); false when fewer than five fields.
bool File_ParseLaunchArgs(const std::string& argument, ProgramLaunchArgs& out);
// Take the servers of a launch argument into the server table (empty hosts are skipped).
bool File_SetServersFromLaunchArgs(const std::string& argument);

// Value above 32 for a started program; 2 file not found, 5 access denied,
// 11 not a program, 0 no resources.
inline constexpr int kOpenProgramStarted = 42;
// Start a program of the installation folder with the launch argument; never through a shell.
int File_OpenProgram(const std::string& program, const std::string& userId, const std::string& extra);
// Open a file: programs are started with the parameters split as a command
// line, other files and addresses are handed to the desktop's opener.
int File_ShellOpen(const std::string& file, const std::string& parameters);
// Split a command-line text into arguments (blanks separate, double quotes group).
std::vector<std::string> File_SplitCommandLine(const std::string& text);

// Settings cache of config/sysset.json: read once per key until emptied or
// until the program folder names another installation.
bool File_InitSysSet();
std::string File_GetConfigValue(const std::string& key);

// Files below the installation folder.
bool File_IsExist(const std::string& relativePath);
bool File_IsExistByIndex(int index);
std::string File_GetFileNameByIndex(int index);
std::string File_GetFilePathByIndex(int index);
std::string File_GetFullPath(const std::string& relativePath);
// Whole-file reads. Only a regular file of at most `maxBytes` bytes is read:
// a FIFO, a device or a folder is not opened for reading (nothing blocks) and,
// like a larger file, refused with a log line ("文件未读取"); a missing file is
// false without one. File_ReadWholeFile gives nothing and errno as
// plat::ReadWholeFile; the others false, `out` ending at the first NUL byte.
inline constexpr std::uint64_t kFileReadBytes = std::uint64_t{64} << 20;  // when the caller names no bound
std::optional<std::string> File_ReadWholeFile(const std::string& path, std::uint64_t maxBytes = kFileReadBytes);
bool File_ReadFileToString(std::string& out, const std::string& path, std::uint64_t maxBytes = kFileReadBytes);
bool File_ReadInstallFile(std::string& out, const std::string& relativePath, std::uint64_t maxBytes = kFileReadBytes);
bool File_ReadFileByIndex(std::string& out, int index, std::uint64_t maxBytes = kFileReadBytes);
bool File_WriteStringToFile(const std::string& text, const std::string& path);
bool File_WriteInstallFile(const std::string& text, const std::string& relativePath);
bool File_AppendStringToFile(const std::string& path, const std::string& text);
bool File_DeleteFile(const std::string& relativePath);
bool File_IsDirectory(const std::string& path);
// True for a name that can only name an entry of one folder: not empty, not
// "." or "..", no separator and no NUL. Names from users, settings files or
// servers pass this before they become part of a path.
bool File_IsPlainName(const std::string& name);
// True for an account or user id that names the user's folders: not empty,
// only ASCII letters, digits, "_" and "-".
bool File_IsAccountName(const std::string& name);
// Delete the files directly inside each listed folder (names beginning with
// '.' and sub-folders stay), or the listed file itself.
void File_EmptyFolders(const std::vector<std::string>& relativePaths);
