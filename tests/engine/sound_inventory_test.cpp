// The sizes a voice's inventory file asks for: the original tables unless it asks for more
// than 100 sounds, and then sounds, package entries and units beyond the original room.

#include "engine/sound_inventory.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "engine/renderer.h"
#include "engine/sound_package.h"
#include "engine/sound_table.h"
#include "engine/voice_file.h"
#include "tests/engine/engine_fixture.h"

namespace kivo_test {
namespace {

class Inventory : public EngineTest {
protected:
    // A configuration of 35 tokens, then the extension tokens given.
    void read_configuration(const std::string& extension_tokens) {
        std::string text;
        for (int token = 1; token <= 35; ++token) {
            text += "0\n";
        }
        write_text("osnova_kivo.txt", text + extension_tokens);
        TokenText file;
        ASSERT_TRUE(read_token_text("osnova_kivo.txt", voice_table_size_limit, file));
        read_inventory(engine(), file, inventory_);
        EXPECT_EQ(next_token(file), "0");  // rewound for the readers after it
    }

    void expect_original_sizes() {
        EXPECT_EQ(engine().sound.sound_rows, sound_table_size);
        EXPECT_EQ(engine().sound.package_entry_limit, package_entries);
        EXPECT_EQ(engine().sound.package_store_limit, package_capacity);
        EXPECT_EQ(engine().text.unit_limit, unit_capacity);
    }

    TokenText inventory_;  // the inventory's text, as the joins' reader gets it
};

TEST_F(Inventory, AVoiceThatAsksForNoMoreKeepsTheOriginalSizes) {
    write_text("small.txt", "sounds 1 80\njoin 3 1 2 3\n");
    write_text("large.txt", "sounds 1 300\n");
    ASSERT_EQ(mkfifo("pipe.txt", 0600), 0);  // would wait for a writer for ever
    const char* cases[] = {
        "",                                   // the original 35 tokens
        "chisla.txt\nintonacia.txt\n",        // numbers and intonation, no more
        "chisla.txt\nintonacia.txt\n-\n-\n",  // "-" for the 39th
        "a b -\nnone.txt\n",                  // a file that cannot be opened
        "a b - pipe.txt\n",                   // a pipe, refused at once
        "a b - small.txt\n",                  // a file that asks for no more than 100
    };
    for (const char* tokens : cases) {
        read_configuration("a b - large.txt\n");  // a voice loaded before asked for more
        read_configuration(tokens);
        expect_original_sizes();
    }
    EXPECT_STREQ(engine().text.inventory_path, "small.txt");  // its joins are still read
    read_configuration("chisla.txt\n");
    EXPECT_STREQ(engine().text.inventory_path, "");
}

TEST_F(Inventory, ItsPackedRecordNamesThePackedSoundsFile) {
    const std::string too_long(path_size, 'x');
    const std::pair<std::string, const char*> cases[] = {
        {"sounds 1 300\npacked 1 zvuci.paket\njoin 3 1 2 3\n", "zvuci.paket"},
        {"sounds 1 300\njoin 3 1 2 3\npacked 1 p.bin packed 1 q.bin\n", "p.bin"},
        {"sounds 1 80\npacked 1 p.bin\n", "p.bin"},  // any voice may pack its sounds
        {"sounds 1 300\npacked 2 p.bin q.bin\n", ""},
        {"sounds 1 300\npacked 1 " + too_long + "\n", ""},  // no name of the voice is so long
        {"sounds 1 300\njoin 3 1 2\n", ""},                 // cut short before any packed record
        {"sounds 1 300\n", ""},
    };
    for (const auto& [inventory, packed] : cases) {
        write_text("inventar.txt", inventory);
        read_configuration("a b - inventar.txt\n");
        EXPECT_STREQ(engine().sound.packed_sounds_path, packed) << inventory;
        EXPECT_EQ(inventory_.bytes, inventory);
        read_configuration("");  // a voice without an inventory packs nothing
        EXPECT_STREQ(engine().sound.packed_sounds_path, "");
    }
}

TEST_F(Inventory, ALargeInventoryListsPackagesAndRendersSoundsBeyondTheHundredth) {
    write_text("inventar.txt", "sounds 1 300\n");
    read_configuration("chisla.txt intonacia.txt - inventar.txt\n");
    EXPECT_EQ(engine().sound.sound_rows, 300);
    EXPECT_EQ(engine().sound.package_entry_limit, large_package_entries);
    EXPECT_EQ(engine().sound.package_store_limit, large_package_capacity);
    EXPECT_EQ(engine().text.unit_limit, large_unit_capacity);

    write_wav("a.wav", ramp(100, 1000));
    write_wav("b.wav", ramp(50, 3000));
    write_text("list.txt", "0 a.wav N  250 b.wav T 2 0.5  -1\n");
    ASSERT_TRUE(load_sound_list(engine(), "list.txt"));
    EXPECT_STREQ(engine().sound.sound_table[250].file_name, "b.wav");
    engine().sound.build_package_on = 1;
    ASSERT_TRUE(build_package(engine(), "list.txt"));
    EXPECT_EQ(engine().sound.package.entry_count, large_package_entries);
    EXPECT_EQ(find_packaged_sound(engine(), "b.wav"), 250);
    // A package file has room for the original 150 entries only.
    EXPECT_FALSE(write_package(engine(), "voice.pak"));

    allocate(10000, 1000);
    set_plan({0, 250});
    render_plan(engine());
    std::vector<std::int16_t> expected = ramp(100, 1000);
    for (int period = 0; period < 2; ++period) {
        const std::vector<std::int16_t> b = ramp(50, 3000);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    EXPECT_EQ(rendered(), expected);
}

TEST_F(Inventory, WithTheOriginalSizesSoundsBeyondTheHundredthAreSkippedAsBefore) {
    read_configuration("");
    write_wav("a.wav", ramp(100, 1000));
    write_wav("b.wav", ramp(50, 3000));
    write_text("list.txt", "0 a.wav N  250 b.wav T 2 0.5  -1\n");
    ASSERT_TRUE(load_sound_list(engine(), "list.txt"));
    EXPECT_STREQ(engine().sound.sound_table[250].file_name, "");
    allocate(10000, 1000);
    set_plan({0, 250});
    render_plan(engine());
    EXPECT_EQ(rendered(), ramp(100, 1000));
}

}  // namespace
}  // namespace kivo_test
