/*
 * Checks that FormatAddressList numbers addresses from 1 as " n [address] " pieces joined with no
 * separator, giving an empty string for none, and that this host's LocalAddressList output fits
 * that form.
 */
#include <gtest/gtest.h>

#include <regex>

#include "net/LocalAddressList.h"

namespace velmora::net {
namespace {

TEST(LocalAddressList, NumbersEachAddressInBrackets) {
    struct Case {
        std::vector<std::string> addresses;
        std::string expected;
    };
    const Case cases[] = {
        {{}, ""},
        {{"192.168.1.20"}, " 1 [192.168.1.20] "},
        {{"10.0.0.2", "172.16.4.1"}, " 1 [10.0.0.2]  2 [172.16.4.1] "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatAddressList(c.addresses), c.expected);
    }
}

TEST(LocalAddressList, ThisHostsAddressesHaveTheAnnouncedForm) {
    const std::string text = LocalAddressList();
    // Empty is allowed: the host name may not resolve on a build machine.
    const std::regex form(R"(( \d+ \[\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}\] )*)");
    EXPECT_TRUE(std::regex_match(text, form)) << text;
}

}  // namespace
}  // namespace velmora::net
