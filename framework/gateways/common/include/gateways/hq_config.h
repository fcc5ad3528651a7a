// The gateway login file: "Hq_Config.ini" beside the running program, written
// by the user, only read here. Section "CTP TRADE" holds a fixed login record
// from which a gateway can start without the login window.
//
// The file keeps the user's broker password in clear text, as the user wrote
// it. The gateways only read it: they never log it and never write the file.
#pragma once

#include <cstddef>
#include <string>

// One login record; a value longer than its field is cut to the field's width
// less one byte (at a character boundary). Texts are UTF-8 (a GBK file is
// converted when read).
struct HqLoginConfig {
  static constexpr std::size_t kUserWidth = 32;
  static constexpr std::size_t kPasswordWidth = 32;
  static constexpr std::size_t kIPWidth = 260;
  static constexpr std::size_t kPortWidth = 32;
  static constexpr std::size_t kLicenseWidth = 32;
  static constexpr std::size_t kAppIdWidth = 32;

  std::string User;      // user (investor) id
  std::string Password;  // login password
  std::string IP;        // front address ("tcp://host:port")
  std::string Port;      // broker id for the CTP-interface gateways, licence for Sharp Point
  std::string License;   // not used by any gateway
  std::string AppId;     // not used by any gateway

  // Overwrite and empty the password.
  void ClearPassword();
};

// Path of "Hq_Config.ini" in the folder of the running program; "" when that
// file does not exist. Neither the working folder nor "config/" is looked at.
std::string HqConfig_GetPath();

// Fill `record` from a section of the login file: true when "User" is not
// empty. A missing file returns false and leaves the record as it was; a
// missing section or key gives empty fields.
bool HqConfig_Read(const std::string& section, HqLoginConfig& record);
