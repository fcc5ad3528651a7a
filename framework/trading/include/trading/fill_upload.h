// Fills of the broker account on the user-data server: every fill of an
// order this terminal placed is posted there as a `TradeJsonRecord`
// (`CPolicyTradeClass::SendToServer`); fills of orders placed with other
// software are recorded but not posted. The posts leave from a worker of
// their own ("成交上传") to "<UserDataServer>/post_add_user_datak", so the
// message thread books the next fill while the server answers; a refused or
// failed post is logged once and not repeated. Texts are UTF-8 both ways: no
// code-page conversion of the posts or the answers.
//
// Server addresses are settings of config/sysset.json: "UserDataServer" and
// "ClientIpServer" ("host", "host:port" or a URL), by default the business
// web server's host on ports 1314 and 1315.
#pragma once

#include <string>

inline constexpr int kUserDataServerPort = 1314;
inline constexpr int kClientIpServerPort = 1315;
// A broker company whose fills also go to the copy-trading cloud.
inline constexpr const char* kCopyTradingCompany = "Quarrix跟单";

// "http://host:port" of the user-data server and of the client-address service.
std::string Trade_UserDataServerAddress();
std::string Trade_ClientIpServerAddress();

// The JSON text of the last fill recorded ("{}" before the first); the
// trade download compares it to see whether the server has news.
std::string Trade_GetLastTradeData();
void Trade_SetLastTradeData(const std::string& text);

// The direction label of an uploaded fill: the signal label, with "(昨)"
// after a close of earlier lots.
std::string Trade_UploadDirectLabel(int direction, bool closeToday);

// Posts still waiting or under way.
int Trade_PendingFillUploads();
// Stops the upload worker (bounded wait); a later post starts it again.
void Trade_StopFillUploads();
