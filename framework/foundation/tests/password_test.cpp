// Protected passwords: never the text itself, a fresh salt each time, the
// form recognised and checked; malformed forms are not taken for one.
#include <gtest/gtest.h>

#include <string>

#include "foundation/password.h"

TEST(Password, TheProtectedFormHidesThePasswordAndChecksIt) {
  const std::string a = Password_Protect("secret");
  const std::string b = Password_Protect("secret");
  EXPECT_EQ(a.find("secret"), std::string::npos);
  EXPECT_EQ(a.rfind("pbkdf2-sha256$600000$", 0), 0u) << a;
  EXPECT_NE(a, b) << "each form has its own salt";
  EXPECT_TRUE(Password_IsProtected(a));
  EXPECT_TRUE(Password_Matches("secret", a));
  EXPECT_TRUE(Password_Matches("secret", b));
  EXPECT_FALSE(Password_Matches("Secret", a));
  EXPECT_FALSE(Password_Matches("", a));
  EXPECT_EQ(Password_Protect(""), "");
  // A typed text shaped like the form is a password like any other.
  const std::string typed = Password_Protect(a);
  EXPECT_NE(typed, a);
  EXPECT_TRUE(Password_Matches(a, typed));
}

TEST(Password, MalformedFormsAreNoProtectedForm) {
  const std::string good = Password_Protect("x");
  const std::string hash = good.substr(good.rfind('$') + 1);
  for (const std::string& text :
       {std::string(""), std::string("secret"), std::string("pbkdf2-sha256"), std::string("pbkdf2-sha256$"),
        "pbkdf2-sha256$0$00$" + hash, "pbkdf2-sha256$abc$00$" + hash, "pbkdf2-sha256$10$0g$" + hash,
        "pbkdf2-sha256$10$00$" + hash.substr(2), "md5$10$00$" + hash, "pbkdf2-sha256$10$$" + hash}) {
    EXPECT_FALSE(Password_IsProtected(text)) << text;
    EXPECT_FALSE(Password_Matches("x", text)) << text;
  }
}
