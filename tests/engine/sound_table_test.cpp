/*
 * Checks the way from a text list to rows of the engine's sound table, and from a row or a file
 * name to samples in a caller's array. Loading a list fills the table; fetching then reads a WAV
 * file, or the package's store once hold_two_sounds has put a package in place. The name index is
 * built from the package's names and entry count, so index_package has to run again after either
 * changes. The linear search written here is the reference that index is compared with.
 */
#include "engine/sound_table.h"

#include <cstring>

#include "tests/engine/engine_fixture.h"

namespace kivo_test {
namespace {

using SoundTable = EngineTest;

TEST_F(SoundTable, ExampleListFillsOnlyItsRows) {
    // A record is an index, a name and a kind, and T alone is followed by a count and a step. A -1
    // where an index is expected ends the list, so the record for 9 is never read.
    write_text("list.txt", "3 a.wav T 5 0.1 7 b.wav N -1 9 c.wav N");
    // The list names no row 5, though 5 occurs as a count; the 42 must survive the load.
    engine().sound.sound_table[5].repeat_count = 42;
    ASSERT_TRUE(load_sound_list(engine(), "list.txt"));
    const SoundEntry& three = engine().sound.sound_table[3];
    EXPECT_EQ(three.kind, sound_kind_t);
    EXPECT_EQ(three.repeat_count, 5);
    EXPECT_EQ(three.step, 0.1f);
    EXPECT_STREQ(three.file_name, "a.wav");
    EXPECT_EQ(engine().sound.sound_table[7].kind, sound_kind_n);
    EXPECT_STREQ(engine().sound.sound_table[7].file_name, "b.wav");
    EXPECT_STREQ(engine().sound.sound_table[9].file_name, "");  // after the end marker
    EXPECT_EQ(engine().sound.sound_table[5].repeat_count, 42);
}

TEST_F(SoundTable, RepeatCountsArePeriodsWhenPositiveAndKeepTheLow8Bits) {
    write_text("list.txt", "0 a.wav T 300 0.1 1 b.wav T 7 0.2 -1");
    // Periods take effect while the list is read, not when a row is used, so the list is loaded
    // again after each change.
    engine().settings.periods = 3;
    load_sound_list(engine(), "list.txt");
    EXPECT_EQ(engine().sound.sound_table[0].repeat_count, 3);
    EXPECT_EQ(engine().sound.sound_table[1].repeat_count, 3);
    engine().settings.periods = -1;
    load_sound_list(engine(), "list.txt");
    // With periods at -1 the list's own counts apply: 300 - 256 = 44, while 7 fits in 8 bits as it
    // is.
    EXPECT_EQ(engine().sound.sound_table[0].repeat_count, 44);
    EXPECT_EQ(engine().sound.sound_table[1].repeat_count, 7);
}

TEST_F(SoundTable, UnknownKindReadsNoCountOrStep) {
    // "n" is no kind: 5 and 0.1 are then read as the next record's index and name.
    write_text("list.txt", "2 a.wav n 5 x.wav T 4 0.3 -1");
    load_sound_list(engine(), "list.txt");
    EXPECT_STREQ(engine().sound.sound_table[2].file_name, "a.wav");
    EXPECT_EQ(engine().sound.sound_table[2].kind, sound_kind_n);
    EXPECT_STREQ(engine().sound.sound_table[5].file_name, "x.wav");
    EXPECT_EQ(engine().sound.sound_table[5].repeat_count, 4);
}

TEST_F(SoundTable, TRowListedAgainAsNKeepsItsCountAndStep) {
    write_text("list.txt", "4 a.wav T 9 0.5 4 b.wav N -1");
    load_sound_list(engine(), "list.txt");
    const SoundEntry& row = engine().sound.sound_table[4];
    EXPECT_EQ(row.kind, sound_kind_n);
    EXPECT_STREQ(row.file_name, "b.wav");
    // An N record brings no count or step, so the 9 and 0.5 of the first record stay. A count in a
    // row is therefore no sign that the row is of kind T.
    EXPECT_EQ(row.repeat_count, 9);
    EXPECT_EQ(row.step, 0.5f);
}

TEST_F(SoundTable, RowsOutsideTheTableAndLongNamesAreContained) {
    const std::string long_name(130, 'w');
    // The record for row 100 is dropped but still read to its end, count and step included;
    // otherwise 3 or 0.1 would be taken for the next index.
    write_text("list.txt", "100 far.wav T 3 0.1 1 " + long_name + " N 2 near.wav N -1");
    load_sound_list(engine(), "list.txt");
    // The 130 letters are cut to 101, and the other 29 are skipped with them. Left in the input,
    // they would be read as the kind and near.wav would miss row 2.
    EXPECT_EQ(std::string(engine().sound.sound_table[1].file_name), std::string(101, 'w'));
    EXPECT_STREQ(engine().sound.sound_table[2].file_name, "near.wav");
    EXPECT_FALSE(load_sound_list(engine(), "no-such-list.txt"));
}

TEST_F(SoundTable, TinyTransitionStepsAreRaisedWithOneWarning) {
    // 1e-30 and 0.0001 lie between 0 and 0.001 and are raised, which makes the 2 in the warning; 0
    // and 0.2 are kept.
    write_text("list.txt", "0 a.wav T 3 1e-30 1 b.wav T 3 0.0001 2 c.wav T 3 0 3 d.wav T 3 0.2 -1");
    testing::internal::CaptureStderr();
    load_sound_list(engine(), "list.txt");
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "kivo: 2 transition steps of the sound list were below 0.001 and were raised to it\n");
    EXPECT_EQ(engine().sound.sound_table[0].step, 0.001f);
    EXPECT_EQ(engine().sound.sound_table[1].step, 0.001f);
    EXPECT_EQ(engine().sound.sound_table[2].step, 0.0f);  // no cross-fade, as before
    EXPECT_EQ(engine().sound.sound_table[3].step, 0.2f);
}

TEST_F(SoundTable, BadTokenEndsTheList) {
    // Reading stops at "many", where a count is due. Row 1 already has its name and kind by then,
    // and the record for row 2 is not reached.
    write_text("list.txt", "1 a.wav T many 0.1 2 b.wav N -1");
    load_sound_list(engine(), "list.txt");
    EXPECT_EQ(engine().sound.sound_table[1].kind, sound_kind_t);
    EXPECT_STREQ(engine().sound.sound_table[2].file_name, "");
}

TEST_F(SoundTable, FetchFromFileCopiesSamplesAndTakesTheHeader) {
    std::vector<std::uint8_t> bytes = wav_bytes(ramp(5), 16000);
    write_file("a.wav", bytes);
    std::int16_t dst[20] = {};
    // The 3 is a position in dst and the 20 is the size of the whole array, not the room left
    // after that position. The five samples land in 3 to 7.
    EXPECT_EQ(fetch_segment(engine(), "a.wav", 3, dst, 20), 5u);
    EXPECT_EQ(std::vector<std::int16_t>(dst + 3, dst + 8), ramp(5));
    EXPECT_EQ(dst[8], 0);
    EXPECT_EQ(std::memcmp(engine().wav_header.bytes, bytes.data(), 44), 0);
}

TEST_F(SoundTable, FetchOfOddShortMissingAndHeaderlessFiles) {
    std::vector<std::uint8_t> odd = wav_bytes(ramp(4), 22050, 7);  // 7 bytes: 3 samples
    write_file("odd.wav", odd);
    std::vector<std::uint8_t> short_file = wav_bytes(ramp(2), 22050, 10);  // says 5 samples
    write_file("short.wav", short_file);
    std::vector<std::uint8_t> zeroed = wav_bytes(ramp(4), 22050);
    // The file keeps its full length, so only the content of its header can cause the refusal.
    std::fill_n(zeroed.begin(), 44, static_cast<std::uint8_t>(0));
    write_file("zeroed.wav", zeroed);
    write_file("stub.wav", {'R', 'I', 'F', 'F'});

    std::int16_t dst[10];
    // No ramp used here holds -9, so the first -9 after a fetch shows where copying stopped.
    std::fill_n(dst, 10, static_cast<std::int16_t>(-9));
    EXPECT_EQ(fetch_segment(engine(), "odd.wav", 0, dst, 10), 3u);
    EXPECT_EQ(dst[2], 3);
    EXPECT_EQ(dst[3], -9);

    // A header that claims more than the file holds is cut to what it holds.
    std::fill_n(dst, 10, static_cast<std::int16_t>(-9));
    EXPECT_EQ(fetch_segment(engine(), "short.wav", 0, dst, 10), 2u);
    EXPECT_EQ(std::vector<std::int16_t>(dst, dst + 3), (std::vector<std::int16_t>{1, 2, -9}));

    // Missing, headerless and non-PCM files give nothing and leave the header in force.
    WavHeader before = engine().wav_header;
    EXPECT_EQ(fetch_segment(engine(), "missing.wav", 0, dst, 10), 0u);
    EXPECT_EQ(fetch_segment(engine(), "stub.wav", 0, dst, 10), 0u);
    EXPECT_EQ(fetch_segment(engine(), "zeroed.wav", 0, dst, 10), 0u);
    EXPECT_EQ(fetch_segment(engine(), "/proc/self/maps", 0, dst, 10), 0u);
    EXPECT_EQ(std::memcmp(engine().wav_header.bytes, before.bytes, 44), 0);
}

TEST_F(SoundTable, FetchStopsAtTheEndOfItsDestination) {
    write_wav("a.wav", ramp(8));
    // Two elements more than the size passed below, so that a write past the limit shows up in the
    // array.
    std::vector<std::int16_t> dst(12, -1);
    // Position 6 of 10 leaves room for 4 of the 8 samples; position 10 leaves none.
    EXPECT_EQ(fetch_segment(engine(), "a.wav", 6, dst.data(), 10), 4u);
    EXPECT_EQ(dst, (std::vector<std::int16_t>{-1, -1, -1, -1, -1, -1, 1, 2, 3, 4, -1, -1}));
    EXPECT_EQ(fetch_segment(engine(), "a.wav", 10, dst.data(), 10), 0u);
    EXPECT_EQ(fetch_segment(engine(), "a.wav", 0, nullptr, 0), 0u);
}

// The linear first-match search the name index must agree with.
int linear_search(const SoundPackage& package, const char* name) {
    for (int i = 0; i < package.entry_count && i < package_entries; ++i) {
        // The comparison is bounded because a name may fill its field with no final zero. The
        // length test then refuses a query too long for the field, which could otherwise match by
        // its first characters alone.
        if (std::strncmp(package.names[i], name, package_name_size) == 0 &&
            std::strlen(name) < package_name_size) {
            return i;
        }
    }
    return no_packaged_sound;
}

TEST_F(SoundTable, PackageLookupReturnsTheFirstMatchAmongSearchedEntries) {
    SoundPackage& package = engine().sound.package;
    const char* names[] = {"a.wav", "b.wav", "a.wav", "", "c.wav", "d.wav"};
    for (int i = 0; i < 6; ++i) {
        std::strcpy(package.names[i], names[i]);
    }
    // From here names repeat every 40 entries: s007.wav is at 7, 47, 87 and so on, and the answer
    // must be 7 once the count exceeds 7.
    for (int i = 6; i < package_entries; ++i) {
        std::snprintf(package.names[i], package_name_size, "s%03d.wav", i % 40);  // duplicates
    }
    std::strcpy(package.names[140], "late.wav");
    const char* queries[] = {"a.wav",    "b.wav",    "",      "c.wav", "d.wav", "late.wav",
                             "s007.wav", "s039.wav", "e.wav", "a.wa",  "a.wavx"};
    // The counts 140 and 141 lie on either side of late.wav at entry 140: the first must miss it,
    // the second find it.
    for (int entries : {0, 1, 3, 5, 6, 50, 140, 141, 150, 500, -3}) {
        package.entry_count = entries;
        index_package(engine());
        for (const char* query : queries) {
            EXPECT_EQ(find_packaged_sound(engine(), query), linear_search(package, query))
                << entries << " " << query;
        }
    }
}

// A held package of two entries: x.wav, 3 samples from the store's third, and a.wav, recorded
// as empty, so read from its file instead.
void hold_two_sounds(SpeechEngine& engine) {
    SoundPackage& package = engine.sound.package;
    package.store.reset(new std::int16_t[10]{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    engine.sound.package_store_size = 10;
    std::strcpy(package.names[0], "x.wav");
    std::strcpy(package.names[1], "a.wav");
    package.starts[0] = 2;
    package.lengths[0] = 3;
    set_wav_sizes(package.headers[0], 6);
    package.starts[1] = 0;
    package.lengths[1] = 4;
    // The length above says 4, but the size set in this header is what marks the entry as empty.
    set_wav_sizes(package.headers[1], 1);
    package.entry_count = 2;
    index_package(engine);
    engine.sound.build_package_on = 1;
    engine.sound.package_ready = 1;
}

TEST_F(SoundTable, PackagedSoundIsCopiedFromTheStoreOrReadFromItsFile) {
    // Samples from 100 up cannot be mistaken for the store's 1 to 10, so they show which source
    // was read.
    write_wav("a.wav", ramp(4, 100));
    SoundPackage& package = engine().sound.package;
    hold_two_sounds(engine());

    std::int16_t dst[8] = {};
    WavHeader before = engine().wav_header;
    EXPECT_EQ(fetch_segment(engine(), "x.wav", 1, dst, 8), 3u);
    EXPECT_EQ(std::vector<std::int16_t>(dst, dst + 5), (std::vector<std::int16_t>{0, 3, 4, 5, 0}));
    // A copy from the store leaves the engine's header alone, unlike a fetch from a file.
    EXPECT_EQ(std::memcmp(engine().wav_header.bytes, before.bytes, 44), 0);
    EXPECT_EQ(fetch_segment(engine(), "a.wav", 0, dst, 8), 4u);
    EXPECT_EQ(dst[0], 100);
    EXPECT_EQ(fetch_segment(engine(), "unknown.wav", 0, dst, 8), 0u);

    package.starts[0] = 9;  // an entry running past the store gives only what the store has
    EXPECT_EQ(fetch_segment(engine(), "x.wav", 0, dst, 8), 1u);
    EXPECT_EQ(dst[0], 10);
}

// A render fetches a row's sound through the rows' index: it must give what the row's name
// gives, whether the list was read before the package was indexed or after, and with timbre.
TEST_F(SoundTable, ARowFetchesWhatItsNameFetchesWhicheverWasReadLast) {
    // Resampling needs the work buffers; without them the case with timbre 1.7 would compare plain
    // copies.
    allocate();
    write_wav("a.wav", ramp(6, 100));
    SoundPackage& package = engine().sound.package;
    hold_two_sounds(engine());
    // Rows 0 and 3 share one name, gone.wav is in neither the package nor the folder, and row 4 is
    // not listed, so its name is empty.
    write_text("list.txt", "0 x.wav T 3 0.1 1 a.wav N 2 gone.wav N 3 x.wav N -1");

    struct Order {
        const char* first_entry;
        const char* second_entry;
        bool list_last;
        float timbre;
    };
    // The third case swaps the names while starts and headers stay, so a.wav now means the store's
    // 3, 4, 5 and x.wav the empty entry. A row still tied to its old entry would fetch the wrong
    // sound.
    for (const Order order :
         {Order{"x.wav", "a.wav", true, 0.0f}, Order{"x.wav", "a.wav", false, 0.0f},
          Order{"a.wav", "x.wav", false, 0.0f}, Order{"x.wav", "a.wav", true, 1.7f}}) {
        std::strcpy(package.names[0], order.first_entry);
        std::strcpy(package.names[1], order.second_entry);
        if (order.list_last) {
            index_package(engine());
            ASSERT_TRUE(load_sound_list(engine(), "list.txt"));
        } else {
            ASSERT_TRUE(load_sound_list(engine(), "list.txt"));
            index_package(engine());
        }
        engine().settings.timbre_on = order.timbre > 0.0f;
        engine().settings.timbre_factor = order.timbre;
        for (int code = 0; code < 5; ++code) {
            const SoundEntry& row = engine().sound.sound_table[code];
            std::int16_t by_row[16] = {};
            std::int16_t by_name[16] = {};
            // The position 1 leaves element 0 unwritten, and comparing whole arrays also catches
            // stray writes on either side of the samples.
            const std::uint32_t row_count = fetch_sound(engine(), row, 1, by_row, 16);
            EXPECT_EQ(row_count, fetch_segment(engine(), row.file_name, 1, by_name, 16))
                << code << " " << order.first_entry << " " << order.list_last;
            EXPECT_EQ(std::memcmp(by_row, by_name, sizeof by_row), 0) << code;
            EXPECT_EQ(fetch_sound_raw(engine(), row, 1, by_row, 16),
                      fetch_segment_raw(engine(), row.file_name, 1, by_name, 16))
                << code;
            EXPECT_EQ(std::memcmp(by_row, by_name, sizeof by_row), 0) << code;
        }
        EXPECT_EQ(fetch_sound(engine(), engine().sound.sound_table[2], 0, nullptr, 0), 0u);
    }
}

}  // namespace
}  // namespace kivo_test
