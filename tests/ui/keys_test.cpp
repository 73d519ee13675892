// The key list for people comes from the dispatcher's tables: every bound
// key is in it with what it does, and nothing that is not bound.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/platform.h"
#include "ui/dispatcher.h"

namespace kova {
namespace {

TEST(KeyList, EveryBoundKeyAndOnlyThose) {
    std::vector<KeyBinding> keys = key_bindings();
    std::set<std::string> names;
    for (const KeyBinding& k : keys) {
        EXPECT_FALSE(k.what.empty()) << k.name << " has no description";
        EXPECT_TRUE(names.insert(k.name).second) << k.name << " listed twice";
    }
    // The single-key table: as many bound keys as listed single ones.
    int single = 0, listed_single = 0;
    for (int c = 1; c < 128; ++c)
        if (single_key_handler(char(c))) ++single;
    for (const KeyBinding& k : keys)
        if (k.name.size() == 1 || k.name == "Space" || k.name.rfind("Ctrl-", 0) == 0) ++listed_single;
    // Ctrl-PgUp and Ctrl-PgDn are extended keys with a Ctrl- name.
    EXPECT_EQ(listed_single - int(names.count("Ctrl-PgUp") + names.count("Ctrl-PgDn")), single);
    EXPECT_TRUE(names.count("C") && names.count("Ctrl-X") && names.count("Space"));
    EXPECT_TRUE(names.count("Alt-C") && names.count("Alt-M") && names.count("Shift-F4") && names.count("F3"));
    EXPECT_TRUE(names.count("PgUp") && names.count("PgDn") && names.count("Home") && names.count("Enter"));
    // Every extended key of the table has its name.
    int extended = 0;
    for (int s = 1; s < 256; ++s)
        if (extended_key_handler((unsigned char)s)) ++extended;
    int listed_extended = int(keys.size()) - listed_single + int(names.count("Ctrl-PgUp") + names.count("Ctrl-PgDn"));
    // The paging keys, Enter and the three mouse rows are handled before
    // the extended table.
    EXPECT_TRUE(names.count("Click") && names.count("Right click") && names.count("Wheel"));
    EXPECT_EQ(listed_extended - 9, extended);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        bool bound = extended_key_handler(key::alt_scan(letter)) != nullptr;
        EXPECT_EQ(bound, names.count(std::string("Alt-") + letter) == 1) << letter;
        bool plain = single_key_handler(letter) != nullptr;
        EXPECT_EQ(plain, names.count(std::string(1, letter)) == 1) << letter;
        bool control = single_key_handler(char(letter - '@')) != nullptr;
        EXPECT_EQ(control, names.count(std::string("Ctrl-") + letter) == 1) << letter;
    }
}

TEST(KeyList, TextGroupsAsTheHelpPage) {
    std::string t = key_list_text();
    size_t letters = t.find("\nLetter keys\n"), control = t.find("\nControl keys\n"),
           alt = t.find("\nAlternate keys\n"), map = t.find("\nMoving about the map\n");
    ASSERT_NE(letters, std::string::npos);
    ASSERT_NE(control, std::string::npos);
    ASSERT_NE(alt, std::string::npos);
    ASSERT_NE(map, std::string::npos);
    EXPECT_LT(letters, control);
    EXPECT_LT(control, alt);
    EXPECT_LT(alt, map);
    // Every text in one column, at least two blanks after the longest name
    // ("Right click"), so that no name runs into its text.
    size_t column = 0;
    for (const KeyBinding& k : key_bindings()) column = std::max(column, k.name.size() + 4);
    for (const KeyBinding& k : key_bindings()) {
        std::string name = "  " + k.name;
        name.resize(column, ' ');
        EXPECT_NE(t.find("\n" + name + k.what + "\n"), std::string::npos) << k.name;
    }
    EXPECT_NE(t.find("\n  Right click  "), std::string::npos);
    size_t q = t.find("\n  Q "), x = t.find("\n  Ctrl-X "), c = t.find("\n  Alt-C ");
    EXPECT_TRUE(letters < q && q < control) << "Q among the letters";
    EXPECT_TRUE(control < x && x < alt) << "Ctrl-X among the control keys";
    EXPECT_TRUE(alt < c && c < map) << "Alt-C among the Alt keys";
    EXPECT_NE(t.find("Alt-C"), std::string::npos);
}

}  // namespace
}  // namespace kova
