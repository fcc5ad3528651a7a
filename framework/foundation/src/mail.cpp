#include "foundation/mail.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "foundation/text.h"

namespace {

std::string Base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

// An RFC 2047 word of GBK text (plain ASCII stays as it is).
std::string Word(const std::string& text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
  if (ascii) return text;
  return "=?gb2312?B?" + Base64(Str_Utf8ToGbk(text)) + "?=";
}

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

struct Upload {
  std::string data;
  std::size_t at = 0;
};

std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* u = static_cast<Upload*>(user);
  const std::size_t n = std::min(size * count, u->data.size() - u->at);
  std::memcpy(buffer, u->data.data() + u->at, n);
  u->at += n;
  return n;
}

}  // namespace

std::vector<std::string> Mail_SplitReceivers(const std::string& text) {
  std::vector<std::string> pieces, out;
  Str_Split(";", text, pieces);
  for (std::string& p : pieces) {
    p.erase(0, p.find_first_not_of(" \t"));
    p.erase(p.find_last_not_of(" \t") + 1);
    if (!p.empty()) out.push_back(p);
  }
  return out;
}

std::string Mail_Compose(const MailServer& server, const std::vector<std::string>& receivers,
                         const std::string& subject, const std::string& body) {
  std::string to;
  for (const std::string& r : receivers) to += (to.empty() ? "" : ", ") + ("<" + r + ">");
  std::string text = "From: " + Word(OneLine(server.displayName)) + " <" + server.sender + ">\r\n";
  text += "To: " + to + "\r\n";
  text += "Subject: " + Word(OneLine(subject)) + "\r\n";
  text += "X-Priority: 3\r\nMIME-Version: 1.0\r\n";
  text += "Content-Type: text/plain; charset=gb2312\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  const std::string encoded = Base64(Str_Utf8ToGbk(body));
  for (std::size_t i = 0; i < encoded.size(); i += 76) text += encoded.substr(i, 76) + "\r\n";
  return text;
}

std::string Mail_Send(const MailServer& server, const std::vector<std::string>& receivers, const std::string& subject,
                      const std::string& body) {
  if (server.host.empty() || server.sender.empty()) return "邮件服务器未设置";
  if (receivers.empty()) return "没有收件人";
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return "邮件发送错误,未知错误!";
  Upload upload{Mail_Compose(server, receivers, subject, body)};
  curl_slist* rcpt = nullptr;
  for (const std::string& r : receivers) rcpt = curl_slist_append(rcpt, ("<" + r + ">").c_str());
  const std::string url = "smtp://" + server.host + ":" + std::to_string(server.port);
  const std::string from = "<" + server.sender + ">";
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(server.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  if (!server.login.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, server.login.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(server.connectSeconds));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(server.wholeSeconds));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const CURLcode code = curl_easy_perform(curl);
  long response = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  if (code == CURLE_OK) return "OK";
  const std::string reason = error[0] != 0 ? error : curl_easy_strerror(code);
  return response > 0 ? reason + " (" + std::to_string(response) + ")" : reason;
}
