// The refresh of the shared configuration files from the static file server
// at every start: trading-time rules, the local contract table, margin and
// commission rates, code times and the broker list, into "config/".
//
// A file replaces its previous copy only when it arrived whole and reads as
// the file it should be; otherwise the previous copy stays in use.
#pragma once

#include <string>

// The static file server of the configuration files. Without a call: the
// settings "StaticFileServerHost" and "StaticFileServerPort" of
// config/sysset.json, else the business web server's host on port 1316.
void Data_SetStaticFileServer(const std::string& host, int port = 1316);
// "<host>:<port>" of the static file server.
std::string Data_StaticFileServerAddress();

// Fetch "/staticfile/update/<remoteName>" into "config/<remoteName>"; with an
// unpacked name, the download is a gzip stream unpacked into
// "config/<unpackedName>" beside it. 0 when the file (and its unpacked form)
// were replaced, -1 when the previous copies stay (no download, an incomplete
// stream, or a file that does not read).
int Data_DownloadStaticFile(const std::string& remoteName, const std::string& unpackedName);

// Fetch the six configuration files in order; false when any of them kept its
// previous copy (each is tried whatever the others gave).
bool Data_DownloadConfigFiles();
