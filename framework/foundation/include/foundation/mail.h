// One mail through an SMTP server (libcurl's client): EHLO, AUTH as the
// server offers it, STARTTLS whenever offered (and required when asked),
// MAIL FROM, one RCPT TO a receiver, DATA. The text goes out in GBK under the
// charset name "gb2312", the body base64, the subject and the display name
// RFC 2047 words; a line end in the subject is taken out. The password is
// never logged. A mail counts as sent once the server accepted its DATA.
#pragma once

#include <string>
#include <vector>

struct MailServer {
  std::string host;
  int port = 25;
  std::string sender;       // the sender's address
  std::string login;        // the login name ("" sends no AUTH)
  std::string password;
  std::string displayName;  // the sender's display name
  bool requireTls = false;  // refuse to send without STARTTLS
  int connectSeconds = 10;
  int wholeSeconds = 30;
};

// The mail's text as it goes after DATA (headers and the base64 body).
std::string Mail_Compose(const MailServer& server, const std::vector<std::string>& receivers,
                         const std::string& subject, const std::string& body);
// "OK", or the reason it was not sent (the server's reply or the transfer's error).
std::string Mail_Send(const MailServer& server, const std::vector<std::string>& receivers, const std::string& subject,
                      const std::string& body);
// The receivers of a ";"-joined text (empty pieces skipped).
std::vector<std::string> Mail_SplitReceivers(const std::string& text);
