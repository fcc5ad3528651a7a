// The cloud commands of the main frame (see cloud_commands.h).
#include "library/cloud_commands.h"

#include <json/json.h>

#include "editor/shell/cloud_policy_cache.h"
#include "foundation/log.h"
#include "library/cloud_client.h"
#include "library/cloud_history_dlg.h"
#include "platform/json.h"
#include "ui/prompt.h"

// Nothing is sent before the user confirms. Each outcome after that is shown in a message here, so
// the caller needs the result only for its own follow-up.
CloudUploadResult CloudCommand_Upload(QWidget* parent, const CloudPolicyClient& client, CloudPolicyListCache& cache,
                                      const std::string& title, const std::string& content) {
  if (title.empty()) return CloudUploadResult::Cancelled;
  if (Prompt_MessageBox(parent, "是否要上传？", "提示", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return CloudUploadResult::Cancelled;
  const CloudPolicyEntry* listed = cache.FindByTitle(title);
  // A listed strategy without an id counts as new and goes up with origin_id 0. Flag and id are
  // taken now, so listed is no longer needed once Append changes the cache.
  const bool update = listed && !listed->id.empty();
  const long long origin = update ? CloudPolicyListCache::IdOf(listed->id) : 0;
  std::string reply;
  const int rc = client.CloudPolicy_Upload(title, content, origin, reply);
  Log_Default("CMainFrame::OnUploadPolicy", "%s %s origin_id=%lld %d\n", update ? "更新" : "上传", title.c_str(),
              origin, rc);
  // Has to stand before the rc != 0 test, which would report the refused size as an ordinary
  // failed upload.
  if (rc == kCloudTooLarge) {
    Prompt_MessageBox(parent, "策略代码过长，无法上传", title, MB_OK | MB_ICONEXCLAMATION);
    return CloudUploadResult::TooLarge;
  }
  const std::string quoted = "策略\"" + title + "\"";
  if (rc != 0) {
    Prompt_MessageBox(parent, quoted + (update ? "代码更新失败!" : "代码上传失败!"), "", MB_OK | MB_ICONEXCLAMATION);
    return update ? CloudUploadResult::UpdateFailed : CloudUploadResult::UploadFailed;
  }
  if (!update) {
    // The new strategy's id: the next upload updates it, its history opens.
    Json::Value answer;
    // An answer without a whole-number id adds no entry, yet the upload is still reported as done.
    if (plat::ParseJson(reply, answer) && answer.isObject() && answer["id"].isIntegral())
      cache.Append(CloudPolicyListCache::MakeEntry(std::to_string(answer["id"].asLargestInt()), "", title, content));
  }
  Prompt_MessageBox(parent, quoted + (update ? "代码更新成功!" : "代码上传成功!"), "", MB_OK | MB_ICONINFORMATION);
  return update ? CloudUploadResult::Updated : CloudUploadResult::Uploaded;
}

bool CloudCommand_History(QWidget* parent, const CloudPolicyClient& client, const CloudPolicyListCache& cache,
                          const std::string& title) {
  const CloudPolicyEntry* listed = cache.FindByTitle(title);
  // Only a positive id goes on, which keeps the cast to unsigned below from turning a negative one
  // into a huge number.
  if (!listed || listed->id.empty() || CloudPolicyListCache::IdOf(listed->id) <= 0) {
    Prompt_MessageBox(parent, "此策略没有历史版本", "", MB_OK | MB_ICONINFORMATION);
    return false;
  }
  CDlgCloudPolicyHistory dlg(client, parent);
  // Must be set before exec, whose first run asks the server with this id.
  dlg.m_id = static_cast<std::uint64_t>(CloudPolicyListCache::IdOf(listed->id));
  dlg.exec();
  // True says that the dialog was shown, not that its requests succeeded.
  return true;
}
