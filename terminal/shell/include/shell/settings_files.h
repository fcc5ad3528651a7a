// The main window's settings files of the alert engine and the order sounds:
// "Warn_Set.json" and "Radar_Set.json" read into the alert engine at the
// set-up and written from it at the close (AlertEngine_Instance,
// settings/alert_engine.h), and "SetOrderSound.json" made with its defaults
// when it is missing. The files are the logged-in user's (user/<id>/ of the
// installation folder) and are written through a temporary file renamed into
// place, so a failed or interrupted save keeps the old file whole.
//
// "Warn_Set.json": {"data": [text, ...]}, one text an alert: its eighteen
// fields joined by "/" (the two flags "1" or "0", the mode a decimal number).
// "Radar_Set.json": texts only: "radarSwitch", "otherSet", "monitorRange" the
// digits of their values one after another; "radarData" every value followed
// by "/"; "selfBreed" every code followed by "/"; "marker" as it is;
// "radarEnable" "1" or "0".
//
// Window thread (the engine takes its own locks).
#pragma once

// Hands the alerts of "Warn_Set.json" to the engine in one AddWarnCodes: a
// later text of a contract replaces an earlier one, and only the first
// kMaxWarnCodes contracts of the file are kept (those beyond are counted in
// one log line). An alert text of fewer than eighteen fields, or with an
// empty contract code, is skipped (counted in one log line); a text of more
// holds a remark with "/" in it, and those middle fields are the remark
// again. False and nothing handed over when the file is missing, or (with a
// log line) is not a JSON object.
bool LoadWarnSettings();
// Writes the engine's alerts (CopyWarnCodes) to "Warn_Set.json", in ascending
// contract code. False (the old file kept) when it could not be written.
bool SaveWarnSettings();

// Reads "Radar_Set.json" into the engine: only when its four lists have 15, 5,
// 4 and 4 values are the settings handed over (Radar_SetSetting, which switches
// the radar on) and the radar switch then set from "radarEnable"; every
// "selfBreed" code gets its name from the contract information. False and
// nothing changed when the file is missing, or (with a log line) does not
// parse or its lists have other sizes.
bool LoadRadarSettings();
// Writes the engine's radar settings and switch to "Radar_Set.json". False
// (the old file kept) when it could not be written.
bool SaveRadarSettings();

// Loads "SetOrderSound.json" through its settings group, which writes it with
// the thirteen default sound names when it does not exist. The names are not
// kept here: the order-sound player reads them itself. False when the file
// could not be read or made.
bool EnsureOrderSoundFile();
