// The cloud strategy client against suitesrv's editor server: the list
// address, refusals without a request, reads of the newest version and of
// one record, statuses outside 2xx, the time-outs, and the upload command
// with its question, its "origin_id" and its messages.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "cloud_fixture.h"
#include "editor/shell/cloud_policy_cache.h"
#include "library/cloud_commands.h"
#include "ui/prompt.h"

using cloudtest::CloudServer;
using cloudtest::Parse;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the cloud strategy client against a local server and checks both sides: the client's return
// codes and replies, and the requests and store the server ends up with. Each test starts from the
// same three strategies, written by the fixture. Return codes tell three outcomes apart: 0 for
// success, 1 for a failed exchange and -1 for a request refused before sending. Server faults are
// switched on per route to bring about error statuses and silence, and the upload test replaces
// the message boxes with recorded answers.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The member order counts: the server fixture writes its settings into install, so install must
// exist first, and client refers to the object that cloud owns.
struct CloudClient : ::testing::Test {
  suitetest::TempInstallDir install;
  CloudServer cloud{install};
  const CloudPolicyClient& client = *cloud.client;

  void SetUp() override {
    // Strategy ids and version ids do not overlap, so an id in a reply shows which kind was read.
    // Strategy 12 has versions 5 and 9, with 9 the newest; 13 belongs to another user.
    cloud.Store({{12, "u1", "均线", {{5, "2026-01-02 09:00:00", "v1;"}, {9, "2026-01-03 10:00:00", "v2;"}}},
                 {13, "u2", "别人的", {{6, "2026-01-02 09:00:00", "x;"}}},
                 {14, "u1", "双均线", {{7, "2026-01-02 11:00:00", "d;"}}}});
  }
};

TEST_F(CloudClient, TheListAddressCarriesTheUserAndTheDoubledSeparators) {
  EXPECT_EQ(client.ListUrl("u1"), "http://127.0.0.1:" + std::to_string(cloud.server.port("editor")) +
                                      "/api/v1/cloudpolicy/?param=title&&user=u1&&format=json");
  std::string reply;
  ASSERT_EQ(client.CloudPolicy_ListByUser("u1", reply), 0);
  const Json::Value list = Parse(reply);
  // Two of the three strategies belong to u1; the one of u2 must not appear.
  ASSERT_EQ(list.size(), 2u) << reply;
  EXPECT_EQ(list[0]["id"].asInt(), 12);
  EXPECT_EQ(list[0]["title"].asString(), "均线");
  EXPECT_EQ(list[1]["title"].asString(), "双均线");
  reply.clear();
  ASSERT_EQ(client.CloudPolicy_ListByUser("u2", reply), 0);
  EXPECT_EQ(Parse(reply).size(), 1u);
}

TEST_F(CloudClient, EmptyRequestsAreRefusedWithoutARequest) {
  std::string reply;
  EXPECT_EQ(client.CloudPolicy_ListByUser("", reply), -1);
  EXPECT_EQ(client.CloudPolicy_Read("", reply), -1);
  EXPECT_EQ(client.CloudPolicy_Delete(""), -1);
  // The counts prove that -1 was decided in the client, since a refusal by the server would have
  // left a request behind.
  EXPECT_EQ(cloud.Requests("/api/v1/cloudpolicy/"), 0);
  EXPECT_EQ(cloud.Requests("/api/v1/cloudpolicy/r/"), 0);
  EXPECT_EQ(cloud.Requests("/api/v1/cloudpolicy/d/"), 0);
}

TEST_F(CloudClient, ReadsTheNewestVersionOrTheRecordOfAnId) {
  std::string reply;
  // ReadRequest sends the id as a number with the "lasted" flag, RecordRequest sends it as text,
  // and VersionRequest sends a number without the flag. The server picks the meaning of the id
  // from that form, as the bodies checked below confirm.
  ASSERT_EQ(client.CloudPolicy_Read(CloudPolicyClient::ReadRequest(12), reply), 0);
  EXPECT_EQ(Parse(reply)["content"].asString(), "v2;");
  // The id alone, as text: the strategy's record with its newest text.
  reply.clear();
  ASSERT_EQ(client.CloudPolicy_Read(CloudPolicyClient::RecordRequest(12), reply), 0);
  EXPECT_EQ(Parse(reply)["id"].asInt(), 12);
  EXPECT_EQ(Parse(reply)["title"].asString(), "均线");
  EXPECT_EQ(Parse(reply)["content"].asString(), "v2;");
  // A version's id: that version.
  reply.clear();
  ASSERT_EQ(client.CloudPolicy_Read(CloudPolicyClient::VersionRequest(5), reply), 0);
  EXPECT_EQ(Parse(reply)["content"].asString(), "v1;");
  EXPECT_EQ(Parse(reply)["id"].asInt(), 5);
  reply.clear();
  ASSERT_EQ(client.CloudPolicy_GetHistory(CloudPolicyClient::HistoryRequest(12), reply), 0);
  const Json::Value versions = Parse(reply);
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions[0]["id"].asInt(), 5);
  EXPECT_EQ(versions[1]["update_time"].asString(), "2026-01-03 10:00:00");
  // The bodies as the server got them.
  const auto reads = cloud.Posted("/api/v1/cloudpolicy/r/?format=json");
  // Three and not four: the history request goes to a route of its own.
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_TRUE(reads[0]["id"].isInt() && reads[0]["lasted"].asBool());
  EXPECT_TRUE(reads[1]["id"].isString());
  EXPECT_TRUE(reads[2]["id"].isInt() && !reads[2].isMember("lasted"));
  // Deleted, the strategy reads no more.
  EXPECT_EQ(client.CloudPolicy_Delete(CloudPolicyClient::DeleteRequest(12)), 0);
  EXPECT_EQ(cloud.Posted("/api/v1/cloudpolicy/d/")[0]["origin_id"].asInt(), 12);
  reply.clear();
  // A second delete of the same id fails as well, so deleting is not repeatable without an error.
  EXPECT_EQ(client.CloudPolicy_Read(CloudPolicyClient::ReadRequest(12), reply), 1) << "404";
  EXPECT_EQ(client.CloudPolicy_Delete(CloudPolicyClient::DeleteRequest(12)), 1) << "404";
}

TEST_F(CloudClient, AStatusOutside2xxIsAFailureWithItsBodyKept) {
  for (const char* route : {"list", "r", "his", "d"}) cloud.Fault(route, "status=500", R"({"content":"Internal"})");
  std::string reply;
  EXPECT_EQ(client.CloudPolicy_ListByUser("u1", reply), 1);
  // Emptied between calls so that text left from the call before cannot satisfy a later check.
  reply.clear();
  EXPECT_EQ(client.CloudPolicy_Read(CloudPolicyClient::ReadRequest(12), reply), 1);
  EXPECT_EQ(reply, R"({"content":"Internal"})");
  reply.clear();
  EXPECT_EQ(client.CloudPolicy_GetHistory(CloudPolicyClient::HistoryRequest(12), reply), 1);
  EXPECT_EQ(client.CloudPolicy_Delete(CloudPolicyClient::DeleteRequest(12)), 1);
  // Lifts the fault from the read route alone and shows that the same client recovers without
  // being rebuilt.
  cloud.Fault("r", "clear=1");
  reply.clear();
  EXPECT_EQ(client.CloudPolicy_Read(CloudPolicyClient::ReadRequest(12), reply), 0);
}

TEST_F(CloudClient, ATimeOutFailsWithinFiveSecondsAndTheDeleteWaitsFifteen) {
  // The server stays silent for 20 seconds, far beyond the limit, so the call can end just by the
  // client's own time-out. The bounds of 4.0 and 6.5 seconds leave room around five for a slow
  // machine.
  cloud.Fault("r", "silent=1&ms=20000");
  std::string reply;
  auto start = Clock::now();
  EXPECT_EQ(client.CloudPolicy_Read(CloudPolicyClient::ReadRequest(12), reply), 1);
  EXPECT_LT(Seconds(start), 6.5);
  EXPECT_GT(Seconds(start), 4.0);
  // The delete waits longer than five seconds for its answer (here a 504 after 7 s).
  cloud.Fault("d", "silent=1&ms=7000");
  start = Clock::now();
  EXPECT_EQ(client.CloudPolicy_Delete(CloudPolicyClient::DeleteRequest(12)), 1);
  // More than 6.5 seconds shows that the five-second limit does not apply here. The fifteen
  // seconds are checked in the settings below and not waited out.
  EXPECT_GT(Seconds(start), 6.5);
  EXPECT_EQ(client.Settings().deleteTimeoutSeconds, 15);
}

TEST_F(CloudClient, TheUploadUpdatesAListedStrategyAndUploadsANewOne) {
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  CloudPolicyListCache cache;
  // The list starts with 均线 alone, and being listed is what makes an upload an update with
  // origin_id 12. Other titles are sent with 0 and create a strategy.
  cache.Append(CloudPolicyListCache::MakeEntry("12", "", "均线", ""));
  struct Case {
    const char* title;
    const char* fault;  // the create route's status, "" none
    CloudUploadResult want;
    int originId;
    const char* message;
  };
  // Success and failure for a listed and for a new title. The failing new title differs from the
  // successful one, which is in the list by then and would be sent as an update.
  const Case cases[] = {
      {"均线", "", CloudUploadResult::Updated, 12, "策略\"均线\"代码更新成功!"},
      {"新策略", "", CloudUploadResult::Uploaded, 0, "策略\"新策略\"代码上传成功!"},
      {"均线", "500", CloudUploadResult::UpdateFailed, 12, "策略\"均线\"代码更新失败!"},
      {"另一个", "403", CloudUploadResult::UploadFailed, 0, "策略\"另一个\"代码上传失败!"},
  };
  std::size_t posted = 0;
  for (const Case& c : cases) {
    // A case without a fault clears the route, so its result does not depend on what was set
    // before.
    cloud.Fault("c", *c.fault ? std::string("status=") + c.fault : "clear=1");
    answers->messageBoxes.clear();
    EXPECT_EQ(CloudCommand_Upload(nullptr, client, cache, c.title, "Begin;"), c.want) << c.title;
    // The question first, then the message with the result.
    ASSERT_EQ(answers->messageBoxes.size(), 2u);
    EXPECT_EQ(answers->messageBoxes[0].text, "是否要上传？");
    EXPECT_EQ(answers->messageBoxes[0].caption, "提示");
    EXPECT_EQ(answers->messageBoxes[1].text, c.message);
    const auto bodies = cloud.Posted("/api/v1/cloudpolicy/c/");
    // Each case adds exactly one request, the refused ones included, so posted is 4 after the
    // loop.
    ASSERT_EQ(bodies.size(), ++posted);
    EXPECT_TRUE(bodies.back()["origin_id"].isInt());
    EXPECT_EQ(bodies.back()["origin_id"].asInt(), c.originId) << c.title;
    EXPECT_EQ(bodies.back()["user"].asString(), "u1");
    EXPECT_EQ(bodies.back()["title"].asString(), c.title);
    EXPECT_EQ(bodies.back()["content"].asString(), "Begin;");
  }
  // The new strategy went into the list with the id the server gave: updated next time.
  const CloudPolicyEntry* made = cache.FindByTitle("新策略");
  ASSERT_TRUE(made);
  std::string reply;
  // Reads back with the listed id to show that it is the server's id and not a placeholder.
  ASSERT_EQ(client.CloudPolicy_Read(CloudPolicyClient::ReadRequest(CloudPolicyListCache::IdOf(made->id)), reply), 0);
  EXPECT_EQ(Parse(reply)["title"].asString(), "新策略");
  EXPECT_FALSE(cache.FindByTitle("另一个")) << "a refused upload lists nothing";
  // Stored: 均线 has a third version.
  EXPECT_EQ(cloud.Stored()["policies"][0]["versions"].size(), 3u);

  // Cancelled: nothing sent. Too long: refused here.
  answers->messageBoxAnswer = IDCANCEL;
  EXPECT_EQ(CloudCommand_Upload(nullptr, client, cache, "均线", "Begin;"), CloudUploadResult::Cancelled);
  answers->messageBoxAnswer = IDOK;
  answers->messageBoxes.clear();
  // 4194305 bytes, one more than 4 MiB. The question is still asked first, so the refusal is the
  // second box.
  EXPECT_EQ(CloudCommand_Upload(nullptr, client, cache, "均线", std::string((4u << 20) + 1, 'a')),
            CloudUploadResult::TooLarge);
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(answers->messageBoxes[1].text, "策略代码过长，无法上传");
  // The count is still that of the four cases, so neither the cancelled nor the oversized upload
  // sent a body.
  EXPECT_EQ(cloud.Posted("/api/v1/cloudpolicy/c/").size(), posted);
}

TEST_F(CloudClient, TheServerRefusesUnsafeNamesAndUnknownIds) {
  // A plain HTTP client posts the bodies directly, so the server's own checks answer and not those
  // of CloudPolicyClient.
  httplib::Client c("127.0.0.1", cloud.server.port("editor"));
  // In turn: a path in the user name, a separator in the title, a control character, an empty
  // title, and a body that is no JSON.
  for (const char* body : {R"({"user":"../x","title":"t","content":"","origin_id":0})",
                           R"({"user":"u1","title":"a/b","content":"","origin_id":0})",
                           R"({"user":"u1","title":"a\u0007","content":"","origin_id":0})",
                           R"({"user":"u1","title":"","content":"","origin_id":0})", "not json"}) {
    auto r = c.Post("/api/v1/cloudpolicy/c/", body, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << body;
  }
  // Another user's strategy is not updated through its id.
  auto r = c.Post("/api/v1/cloudpolicy/c/", R"({"user":"u1","title":"t","content":"","origin_id":13})",
                  "application/json");
  ASSERT_TRUE(r);
  // Strategy 13 exists but belongs to u2, and u1 gets the same 404 as for an unknown id.
  EXPECT_EQ(r->status, 404);
  // Text that merely begins with a number must not be read as strategy 12.
  r = c.Post("/api/v1/cloudpolicy/r/?format=json", R"({"id":"12x"})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  // The list without a user, or one that is no plain name.
  auto g = c.Get("/api/v1/cloudpolicy/?param=title&&user=&&format=json");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->status, 400);
  // Nothing of it reached the store.
  EXPECT_EQ(cloud.Stored()["policies"].size(), 3u);
}

}  // namespace
