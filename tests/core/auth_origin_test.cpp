#include "auth/auth_origin.h"

#include <gtest/gtest.h>

namespace brisel {
namespace {

const BriselAuthOrigin localOrigin{"http", "127.0.0.1", 47831};

TEST(BriselAuthOrigin, TheLocalPageIsTheOnlyHttpOrigin) {
    EXPECT_EQ(BriselAuthOrigin::fromURL("http://127.0.0.1:47831/app?x=1"), localOrigin);
    EXPECT_EQ(BriselAuthOrigin::fromURL("HTTP://127.0.0.1:47831"), localOrigin);
    for (const char* refused : {"http://127.0.0.1/", "http://127.0.0.1:8080/", "http://localhost:47831/",
                                "http://[::1]:47831/", "file:///tmp/x", "ws://127.0.0.1:47831/", "127.0.0.1:47831",
                                "http://user@127.0.0.1:47831/", "http://127.0.0.1:99999/"}) {
        EXPECT_EQ(BriselAuthOrigin::fromURL(refused), std::nullopt) << refused;
    }
    EXPECT_EQ(BriselAuthOrigin::fromURL("http://127.0.0.1:51234/", 51234)->port, 51234) << "a test's own port";
}

TEST(BriselAuthOrigin, HttpsOriginsKeepTheirPort) {
    const auto secure = BriselAuthOrigin::fromURL("https://Checkout.Example.com/pay");
    ASSERT_TRUE(secure);
    EXPECT_EQ(*secure, (BriselAuthOrigin{"https", "checkout.example.com", 443}));
    EXPECT_EQ(secure->string(), "https://checkout.example.com");
    EXPECT_EQ(BriselAuthOrigin::fromURL("https://example.com:8443/x")->string(), "https://example.com:8443");
    EXPECT_EQ(BriselAuthOrigin::fromURL("https://example.com:443/")->string(), "https://example.com");
    EXPECT_EQ(BriselAuthOrigin::fromURL("https://reader:secret@example.com/"), std::nullopt);
    EXPECT_EQ(BriselAuthOrigin::fromURL("https:///path"), std::nullopt);
    EXPECT_EQ(localOrigin.string(), "http://127.0.0.1:47831");
}

TEST(BriselAuthOrigin, MatchesWebKitSecurityOrigins) {
    EXPECT_TRUE(localOrigin.matches({"http", "127.0.0.1", 47831}));
    EXPECT_FALSE(localOrigin.matches({"HTTP", "127.0.0.1", 47831})) << "the protocol is not lower-cased";
    EXPECT_FALSE(localOrigin.matches({"http", "127.0.0.1", 0})) << "port 0 means 80 for http";
    EXPECT_TRUE((BriselAuthOrigin{"http", "127.0.0.1", 80}).matches({"http", "127.0.0.1", 0}));
    const BriselAuthOrigin secure{"https", "example.com", 443};
    EXPECT_TRUE(secure.matches({"https", "EXAMPLE.com", 0}));
    EXPECT_FALSE(secure.matches({"https", "example.com", 8443}));
}

}  // namespace
}  // namespace brisel
