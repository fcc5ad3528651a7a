// The main frame's cloud commands for the strategy in front: the upload (tab
// command 6 and the toolbar's 保存到云端 32859) and the version history (tab
// command 7). Both look the strategy up by title in the cloud strategy list
// (CloudPolicyListCache, filled by the open dialog's page 云端策略).
//
// Upload: asks "是否要上传？" (caption "提示", OK and Cancel); a strategy the
// list holds is updated (its id as "origin_id"), any other uploaded as new
// ("origin_id" 0, and its new id, when the reply gives one, goes into the
// list). A failed transfer or a status outside 2xx reports the failure of its
// mode. A request over the size limit is not sent: "策略代码过长，无法上传".
// History: the dialog for the listed id, else "此策略没有历史版本".
// Window thread.
#pragma once

#include <string>

class CloudPolicyClient;
class CloudPolicyListCache;
class QWidget;

enum class CloudUploadResult { Cancelled, Uploaded, Updated, UploadFailed, UpdateFailed, TooLarge };

CloudUploadResult CloudCommand_Upload(QWidget* parent, const CloudPolicyClient& client, CloudPolicyListCache& cache,
                                      const std::string& title, const std::string& content);
// True when the dialog ran.
bool CloudCommand_History(QWidget* parent, const CloudPolicyClient& client, const CloudPolicyListCache& cache,
                          const std::string& title);
