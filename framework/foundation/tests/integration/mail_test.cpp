// One mail through a real SMTP server (the tests' smtpsink): the receivers,
// the GBK subject and body as they arrive, the password kept out of the
// server's transcript, a refused login, a QUIT answered 421 after the mail
// was taken, a server that is not there.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <filesystem>
#include <string>

#include "foundation/mail.h"
#include "foundation/text.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

namespace fs = std::filesystem;

struct Sink {
  suitetest::TempDir dir;
  pid_t pid = -1;
  int port = 0;
  explicit Sink(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--out", dir.path(), "--ready", dir.path() + "/port"};
    args.insert(args.end(), extra.begin(), extra.end());
    pid = suitetest::StartUntilReady(SMTPSINK_PATH, args, dir.path() + "/port");
    EXPECT_GT(pid, 0);
    port = std::stoi(plat::ReadWholeFile(dir.path() + "/port").value_or("0"));
  }
  ~Sink() {
    if (pid > 0) plat::StopProcess(pid);
  }
  std::string File(const std::string& name) const { return plat::ReadWholeFile(dir.path() + "/" + name).value_or(""); }
  MailServer Server() const {
    MailServer s;
    s.host = "127.0.0.1";
    s.port = port;
    s.sender = "monitor@example.com";
    s.login = "monitor";
    s.password = "pa55-secret";
    s.displayName = "监控中心";
    return s;
  }
};

std::string Unbase64(const std::string& text) {
  std::string out(text.size(), '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

TEST(MailSend, TheMailArrivesAsSent) {
  Sink sink;
  const auto receivers = Mail_SplitReceivers("a@x.cn;;b@y.cn;");
  ASSERT_EQ(receivers.size(), 2u);
  EXPECT_EQ(Mail_Send(sink.Server(), receivers, "U1账号异常退出消息\r\nBcc: evil@x", "U1账号遇到异常崩溃退出了"), "OK");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !sink.File("session-1.txt").empty(); }, std::chrono::seconds(5)));
  const std::string transcript = sink.File("session-1.txt");
  EXPECT_NE(transcript.find("C: RCPT TO:<a@x.cn>"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("C: RCPT TO:<b@y.cn>"), std::string::npos);
  std::size_t rcpts = 0;
  for (std::size_t at = 0; (at = transcript.find("RCPT TO", at)) != std::string::npos; ++at) ++rcpts;
  EXPECT_EQ(rcpts, 2u);
  EXPECT_NE(transcript.find("C: AUTH"), std::string::npos);
  EXPECT_EQ(transcript.find("pa55-secret"), std::string::npos);
  const std::string mail = sink.File("message-1.eml");
  // The subject on one line, as a GBK word.
  const auto subject = mail.find("Subject: =?gb2312?B?");
  ASSERT_NE(subject, std::string::npos) << mail;
  const auto word = mail.substr(subject + 20, mail.find("?=", subject) - subject - 20);
  EXPECT_EQ(Unbase64(word), Str_Utf8ToGbk("U1账号异常退出消息  Bcc: evil@x"));
  EXPECT_EQ(mail.find("\r\nBcc:"), std::string::npos);
  EXPECT_NE(mail.find("Content-Type: text/plain; charset=gb2312"), std::string::npos);
  const auto body = mail.find("\r\n\r\n");
  std::string encoded = mail.substr(body + 4);
  encoded.erase(std::remove(encoded.begin(), encoded.end(), '\r'), encoded.end());
  encoded.erase(std::remove(encoded.begin(), encoded.end(), '\n'), encoded.end());
  EXPECT_EQ(Unbase64(encoded), Str_Utf8ToGbk("U1账号遇到异常崩溃退出了"));
}

TEST(MailSend, RefusalsAndAMailTakenBeforeQuit) {
  {
    Sink refusing({"--refuse-auth"});
    const std::string result = Mail_Send(refusing.Server(), {"a@x.cn"}, "t", "b");
    EXPECT_NE(result, "OK");
    EXPECT_EQ(result.find("pa55-secret"), std::string::npos);
  }
  {
    // 421 to QUIT after the mail was taken: sent.
    Sink closing({"--quit-421"});
    EXPECT_EQ(Mail_Send(closing.Server(), {"a@x.cn"}, "t", "b"), "OK");
    EXPECT_TRUE(suitetest::WaitUntil([&] { return !closing.File("message-1.eml").empty(); }, std::chrono::seconds(5)));
  }
  {
    Sink cut({"--close-after-mail"});
    EXPECT_NE(Mail_Send(cut.Server(), {"a@x.cn"}, "t", "b"), "OK");
  }
  // Nobody there; no receivers; no server set.
  MailServer none;
  none.host = "127.0.0.1";
  none.port = suitetest::FreeLoopbackPort();
  none.sender = "m@x";
  EXPECT_NE(Mail_Send(none, {"a@x.cn"}, "t", "b"), "OK");
  EXPECT_EQ(Mail_Send(none, {}, "t", "b"), "没有收件人");
  EXPECT_EQ(Mail_Send(MailServer{}, {"a@x.cn"}, "t", "b"), "邮件服务器未设置");
}

}  // namespace
