/*
 * Checks a ring of eleven recent paths: an accepted path goes into the slot at recent_next, which
 * then moves on and wraps round, while a path too long for a slot is refused. The last test checks
 * the command numbers that stand for the slots.
 */
#include "documents/recent_list.h"

#include <gtest/gtest.h>

#include <string>

TEST(RecentList, FillsElevenSlotsInRingOrder) {
    RecentList list{};
    // With thirteen paths, i = 11 and i = 12 overwrite slots 0 and 1, so the next slot is 2 and
    // slot 10 still holds /doc10.
    for (int i = 0; i < 13; ++i) {
        std::string path = "/doc" + std::to_string(i);
        TextCode code = i % 2 ? kTextCodeMik : kTextCodeCp1251;
        EXPECT_EQ(fill_next_recent_slot(list, path, code), i % 11);
    }
    EXPECT_EQ(list.recent_next, 2);
    EXPECT_STREQ(list.recent_slots[0].path, "/doc11");
    EXPECT_EQ(list.recent_slots[0].text_code, kTextCodeMik);
    EXPECT_STREQ(list.recent_slots[1].path, "/doc12");
    EXPECT_STREQ(list.recent_slots[10].path, "/doc10");
}

TEST(RecentList, APathTooLongForASlotIsNotAdded) {
    // The longest path a slot takes is 255 bytes. A refused one does not move the ring on, so the
    // empty path after two refusals still gets slot 1.
    struct Case {
        std::size_t length;
        int slot;
    } cases[] = {{255, 0}, {256, -1}, {259, -1}, {0, 1}};
    RecentList list{};
    for (Case& c : cases) {
        EXPECT_EQ(fill_next_recent_slot(list, std::string(c.length, 'p'), 1251), c.slot)
            << c.length;
    }
    EXPECT_EQ(std::string(list.recent_slots[0].path).size(), 255u);
    EXPECT_EQ(list.recent_next, 2);
}

TEST(RecentList, CommandsAndAnchors) {
    EXPECT_EQ(recent_item_anchor(0), 205);
    // From slot 1 on, the anchors tested are the command of the slot before: slot 10 has command
    // 7010 and anchor 7009.
    EXPECT_EQ(recent_item_anchor(1), 7000);
    EXPECT_EQ(recent_item_anchor(10), 7009);
    struct Case {
        int command;
        int slot;
    } cases[] = {{6999, -1}, {7000, 0}, {7010, 10}, {7011, -1}, {205, -1}};
    for (Case& c : cases) {
        EXPECT_EQ(recent_slot_of_command(c.command), c.slot) << c.command;
    }
}
