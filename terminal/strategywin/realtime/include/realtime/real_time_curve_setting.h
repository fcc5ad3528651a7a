// `RealTimeCurveSetting`: the shipped settings of the floating real-time
// curve window, "config/GenDanMode.json" of the installation folder (read,
// never written). One flat JSON object of eight keys; a missing key reads as
// 0 or false. The window uses the topmost flag ("main_min").
#pragma once

#include <functional>
#include <string>

class RealTimeCurveSetting {
 public:
  static constexpr const char* kLoadFailed = "Load Setting Config Failed!";
  // Tells the user a load failed (the default: a plain message box through
  // the prompt interface).
  using Reporter = std::function<void(const std::string& text)>;

  int transparency = 0;           // "transparent"
  int startMode = -1;             // "start_mode"
  bool topmost = false;           // "topmost"
  bool minAutoOpen = false;       // "min_auto_open"
  int defaultTransparency = 0;    // "default_transparent"
  int defaultStartMode = -1;      // "default_start_mode"
  bool defaultTopmost = false;    // "default_topmost"
  bool defaultMinAutoOpen = false;// "default_min_auto_open"

  // The program's record: created on first use, when `Init` loads it (and
  // reports a failed load once). Window thread.
  static RealTimeCurveSetting& GetInstance();

  // Path = installation folder + "config/GenDanMode.json", then `Load`; a
  // failed load is reported. Window thread.
  void Init();
  // Reads the file: true when it is a JSON object (every key read, integers
  // truncated toward zero, missing keys 0 or false); false (members kept)
  // when it is missing or no JSON object.
  bool Load();
  // `Load`, reporting a failure.
  bool LoadOrReport();
  // What a user that loads again does ("main_min"): `LoadOrReport`, except
  // right after `Init`, whose load (and report) stands for it.
  bool Reload();

  void SetPath(std::string path) { m_path = std::move(path); }
  const std::string& Path() const { return m_path; }
  void SetReporter(Reporter reporter) { m_reporter = std::move(reporter); }

 private:
  std::string m_path;
  Reporter m_reporter;
  bool m_fresh = false;   // Init just loaded
  bool m_freshOk = false; // and how that went
};
