// The upload of the user's error information: the user's settings folder and
// system/error/ are copied into a staging folder, zipped, sent to the
// business web server's file service (kind "err") and confirmed; a confirmed
// upload removes the staging folder and the crash dumps.
//
// The business server asks for it through "user/UserFag.ashx" (the logic
// module's five-minute check); the error report page sends it at once.
#pragma once

#include <functional>
#include <string>

// Deletes, in `folder` and every sub-folder, each file whose extension (from
// its last '.', in lower case) is ".rpt" or ".dmp". Any thread.
void File_DeleteCrashDumps(const std::string& folder);

// What the upload asks of the rest of the terminal (tests replace each).
struct ErrorUploadServices {
  std::string installDir;  // with its trailing '/'
  std::string userId;
  // Sends the archive to "/UpFile/UpdateFile.ashx?..." of the business web
  // server (multipart part "fileupload"); true when it went out. By default
  // Http_UploadFile to the server table's kind 1.
  std::function<bool(const std::string& objectPath, const std::string& archive, const std::string& name)> upload;
  // The answer of "/UpFile/UpdateReturn.ashx?..." ("" when none). By default
  // a GET of the business web server.
  std::function<std::string(const std::string& objectPath)> confirm;
};
ErrorUploadServices ErrorUpload_DefaultServices(const std::string& userId);

// "ErrTemp/user_error_info" and "ErrTemp/user_err_info_<id>.zip".
std::string ErrorUpload_StagingFolder(const std::string& installDir);
std::string ErrorUpload_ArchivePath(const std::string& installDir, const std::string& userId);

// The whole upload (system/user/<id>/ and system/error/); true when the archive went out and the server's answer
// begins with "ok". A failed zip, upload or confirmation leaves the staging
// folder and the archive; the next attempt starts by removing the staging
// folder. The user id must be a plain name (else false, nothing touched).
// Any thread (the logic module's worker, or the page's).
bool UploadUserErrorInfo(const ErrorUploadServices& services);
