// sd_kivo alone, driven through its standard input and output as the server drives it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "module_process.h"
#include "paced_device.h"
#include "rendered_speech.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Gives a test its own folder, configuration file and module process. The helpers below read off
// the answers to the commands they send, so that when they return the next thing in the stream is
// the message's events. A helper that left an answer unread would shift everything the test reads
// after it.
class ModuleTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process number keep tests running at the same time in separate
        // processes out of one another's folders. A folder left behind under the same name is
        // removed first, so that no old configuration, capture or log is read.
        dir_ = fs::temp_directory_path() /
               ("kivo_sd_" + std::string(test->name()) + "_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write_config(const std::string& extra) {
        const fs::path path = dir_ / "kivo.conf";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the module that reads it is started. extra is written as it stands and
        // has to bring its own line ends. A second call in the same test replaces the file.
        std::ofstream(path) << "KivoVoiceFolder \"" << bundled_voice_folder() << "\"\n" << extra;
        return path.string();
    }

    // A module past INIT and AUDIO with server-side audio.
    std::unique_ptr<ModuleProcess> started(const std::string& extra_config = "",
                                           const std::vector<std::string>& environment = {}) {
        auto module =
            std::make_unique<ModuleProcess>(SD_KIVO_PATH, write_config(extra_config), environment);
        module->send("INIT\n");
        // EXPECT rather than ASSERT: a failed ASSERT returns without a value, which does not
        // compile in a function that returns the module. INIT is answered by one message, AUDIO by
        // two, the second after the line with the dot.
        EXPECT_EQ(last_line(module->reply().value_or("")), "299 OK LOADED SUCCESSFULLY");
        module->send("AUDIO\naudio_output_method=server\n.\n");
        EXPECT_EQ(module->reply().value_or(""), "207 OK RECEIVING AUDIO SETTINGS\n");
        EXPECT_EQ(module->reply().value_or(""), "203 OK AUDIO INITIALIZED\n");
        return module;
    }

    // SET with the server's usual lines, then SPEAK of text; returns the SPEAK's answer.
    static std::string speak(ModuleProcess& module, const std::string& text,
                             const std::string& settings = "volume=0\n") {
        // settings must end in '\n'; otherwise the dot would not stand on a line of its own and
        // the block would stay open. Both answers are read and dropped, so a refused setting does
        // not fail here.
        module.send("SET\n" + settings + ".\n");
        module.reply();
        module.reply();
        // text is sent unchanged, so a line in it holding a single dot would end the message
        // early. The first answer, to the command itself, is dropped. The second tells whether the
        // message was accepted, and the events after it are left for the caller.
        module.send("SPEAK\n" + text + "\n.\n");
        module.reply();
        return module.reply().value_or("");
    }

    fs::path dir_;
};

// Shortens a message's events to a list that is easy to compare: 701, 705, 705, 705, 702 becomes
// "701 BEGIN", "705 AUDIO", "702 END". Audio before and after a mark gives two entries, because
// only neighbours are merged. Other messages lose just their final '\n', so an index mark keeps
// both its lines.
std::vector<std::string> status_lines(const std::vector<std::string>& messages) {
    std::vector<std::string> lines;
    for (const std::string& message : messages) {
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // prefix test that does not scan the audio data.
        if (message.rfind("705", 0) == 0) {
            if (lines.empty() || lines.back() != "705 AUDIO") {
                lines.push_back("705 AUDIO");  // a run of audio messages counts once
            }
        } else {
            lines.push_back(message.substr(0, message.size() - 1));
        }
    }
    return lines;
}

TEST_F(ModuleTest, ConversationAnswersEachCommandAsTheProtocolSays) {
    struct Step {
        const char* send;
        std::vector<const char*> replies;
    };
    // The steps share one module and run in this order, so INIT has to come before the commands
    // that need it and QUIT last. A step with no replies is checked by the one after it: an answer
    // to STOP or PAUSE would be read as the reply to the following SPEAK.
    const std::vector<Step> steps = {
        {"SPEAK\n", {"300 ERR UNKNOWN COMMAND\n"}},  // nothing before INIT
        {"INIT\n", {"299-KIVO: Bulgarian voice \"kivo\" ready\n299 OK LOADED SUCCESSFULLY\n"}},
        {"AUDIO\naudio_output_method=server\n.\n",
         {"207 OK RECEIVING AUDIO SETTINGS\n", "203 OK AUDIO INITIALIZED\n"}},
        {"LIST VOICES\n", {"200-kivo\tbg\tnone\n200 OK VOICE LIST SENT\n"}},
        {"LIST VOICES bg\n", {"200-kivo\tbg\tnone\n200 OK VOICE LIST SENT\n"}},
        {"LIST VOICES BG none\n", {"200-kivo\tbg\tnone\n200 OK VOICE LIST SENT\n"}},
        {"LIST VOICES en\n", {"304 CANT LIST VOICES\n"}},
        {"SET\nrate=20\npitch=-10\npitch_range=50\nvolume=0\npunctuation_mode=all\n"
         "spelling_mode=off\ncap_let_recogn=none\nvoice=MALE1\nlanguage=bg\n"
         "synthesis_voice=NULL\n.\n",
         {"203 OK RECEIVING SETTINGS\n", "203 OK SETTINGS RECEIVED\n"}},
        {"SET\nrate=300\n.\n", {"203 OK RECEIVING SETTINGS\n", "303 ERROR INVALID PARAMETER OR VALUE\n"}},
        {"SET\npunctuation_mode=loud\n.\n",
         {"203 OK RECEIVING SETTINGS\n", "303 ERROR INVALID PARAMETER OR VALUE\n"}},
        {"SET\nrate\n.\n", {"203 OK RECEIVING SETTINGS\n", "302 ERROR BAD SYNTAX\n"}},
        {"LOGLEVEL\nlog_level=5\n.\n",
         {"207 OK RECEIVING LOGLEVEL SETTINGS\n", "203 OK LOGLEVEL SET\n"}},
        {"DEBUG ON /tmp/x.log\n", {"200 OK DEBUGGING ON\n"}},
        {"DEBUG OFF\n", {"200 OK DEBUGGING OFF\n"}},
        {"DEBUG\n", {"302 ERROR BAD SYNTAX\n"}},
        {"HELLO\n", {"300 ERR UNKNOWN COMMAND\n"}},
        {"\n", {"300 ERR UNKNOWN COMMAND\n"}},
        {"STOP\n", {}},  // no answer, not even when nothing is spoken
        {"PAUSE\n", {}},
        {"SPEAK\n.\n", {"202 OK RECEIVING MESSAGE\n", "301 ERROR CANT SPEAK\n"}},
        {"CHAR\na\nb\n.\n", {"202 OK RECEIVING MESSAGE\n", "305 DATA MORE THAN ONE LINE\n"}},
        {"KEY\n.\n", {"202 OK RECEIVING MESSAGE\n", "301 ERROR CANT SPEAK\n"}},
        {"QUIT\n", {"210 OK QUIT\n"}},
    };
    ModuleProcess module(SD_KIVO_PATH, write_config(""));
    for (const Step& step : steps) {
        module.send(step.send);
        for (const char* expected : step.replies) {
            // A missing answer shows as "(nothing)" after two seconds, and the loop goes on to the
            // remaining steps.
            EXPECT_EQ(module.reply(2s).value_or("(nothing)"), expected) << "after " << step.send;
        }
    }
    EXPECT_EQ(module.wait_exit(), 0);
    // reply() sets events aside while it looks for answers, so an empty list here shows that no
    // step, STOP and PAUSE while idle included, produced one.
    EXPECT_TRUE(module.events().empty());
}

TEST_F(ModuleTest, MessageSoundsAsTheEngineRendersIt) {
    auto module = started();
    const std::string text = "Добър ден, как сте?";
    EXPECT_EQ(speak(*module, "<speak>" + text + "</speak>"), "200 OK SPEAKING\n");
    const std::vector<std::string> messages = module->until_message_ends();
    EXPECT_EQ(status_lines(messages),
              (std::vector<std::string>{"701 BEGIN", "705 AUDIO", "702 END"}));
    const std::vector<std::int16_t> expected = rendered_speech(text);
    // Two empty vectors would compare equal, so the reference must hold real speech first: 10000
    // samples are about 0.45 s at 22050 a second.
    ASSERT_GT(expected.size(), 10000u);
    EXPECT_EQ(all_audio(messages), expected);
    // messages[0] is 701 BEGIN, so messages[1] is the first audio message. Its 2048 samples last
    // about 93 ms.
    EXPECT_NE(messages[1].find("705-sample_rate=22050\n705-num_samples=2048\n"),
              std::string::npos);

    // Volume -50 halves every sample; rate 50 speaks faster (only the voiced sounds shorten,
    // while its pauses, noises and releases keep theirs: this message loses about a tenth).
    speak(*module, text, "volume=-50\n");
    const std::vector<std::int16_t> quieter = all_audio(module->until_message_ends());
    ASSERT_EQ(quieter.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Half of an odd sample is not a whole number: 5 gives 2.5, and both 2 and 3 lie within
        // the 0.5 allowed. The test therefore does not depend on which way the module rounds.
        ASSERT_LE(std::abs(quieter[i] - expected[i] * 0.5), 0.5) << "sample " << i;
    }
    speak(*module, text, "volume=0\nrate=50\n");
    // The limit is a twentieth below the full length, 19000 samples for 20000, which leaves room
    // around the tenth that this text is expected to lose.
    EXPECT_LT(all_audio(module->until_message_ends()).size(), expected.size() * 19 / 20);
    // The rate goes back to 0 in the same SET, so that a rate kept from the message before cannot
    // account for the difference; the pitch has to.
    speak(*module, text, "rate=0\npitch=60\n");
    EXPECT_NE(all_audio(module->until_message_ends()), expected);
}

// Marks change nothing of the sound: the message is spoken as kivo-say speaks its text, and
// each mark is told once the utterances before it are out (one within an utterance, after it).
TEST_F(ModuleTest, IndexMarksComeBetweenUtterancesAndLeaveTheSoundAsKivoSaysIs) {
    auto module = started();
    const std::string first = "Днес времето е хубаво, а утре ще вали дъжд. ";
    std::string marked, plain;
    for (int i = 0; i < 12; ++i) {
        plain += first;
        marked += first + "<mark name=\"__spd_" + std::to_string(i) + "\"/>";
    }
    speak(*module, "<speak>" + marked + "</speak>");
    const std::vector<std::string> messages = module->until_message_ends();
    std::vector<std::string> marks;
    // Index 0 can stand for "no mark seen yet" because the first message is 701 BEGIN and never a
    // mark.
    std::size_t first_mark = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].rfind("700-", 0) == 0) {
            // Takes the name from the first line: in "700-__spd_0" the line end is at 11, so 11 -
            // 4 = 7 characters are copied from position 4, giving "__spd_0".
            marks.push_back(messages[i].substr(4, messages[i].find('\n') - 4));
            first_mark = first_mark == 0 ? i : first_mark;
        }
    }
    ASSERT_EQ(marks.size(), 12u);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i], "__spd_" + std::to_string(i));
    }
    EXPECT_LT(first_mark, messages.size() - 3) << "told between utterances, not all at the end";
    EXPECT_EQ(all_audio(messages), rendered_speech(plain)) << "the same as unmarked";

    // Entities are decoded, a message of marks alone still begins and ends.
    speak(*module, "<speak>&lt;&#1041;&#x431;&gt;</speak>");
    // The decoded '<' and '>' must be spoken as text. If entities were decoded before the tags
    // were taken out, "<Бб>" would itself be dropped as a tag.
    EXPECT_EQ(all_audio(module->until_message_ends()), rendered_speech("<Бб>"));
    speak(*module, "<speak><mark name=\"only\"/></speak>");
    EXPECT_EQ(status_lines(module->until_message_ends()),
              (std::vector<std::string>{"701 BEGIN", "700-only\n700 INDEX MARK", "702 END"}));
}

// Makes speech long enough for a command to arrive while it is still being spoken. The space at
// the end of the sentence separates it from the next one or from a mark.
std::string long_text(int sentences) {
    std::string text;
    for (int i = 0; i < sentences; ++i) {
        text += "Днес времето е хубаво, а утре ще вали дъжд. ";
    }
    return text;
}

TEST_F(ModuleTest, StopEndsTheMessageAtOnceAndTheNextOneStartsAtOnce) {
    auto module = started();
    speak(*module, "<speak>" + long_text(120) + "</speak>");
    // Reading the beginning and one audio message first makes sure that the message is under way.
    // A STOP that reached an idle module would get no answer, and the wait for 703 would run out.
    ASSERT_EQ(module->next_message().value_or("").substr(0, 9), "701 BEGIN");
    ASSERT_EQ(module->next_message().value_or("").substr(0, 4), "705-");
    const auto stop_sent = Clock::now();
    module->send("STOP\n");
    std::vector<std::string> rest = module->until_message_ends();
    const auto stopped = Clock::now();
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back(), "703 STOP\n");
    EXPECT_LT(stopped - stop_sent, 100ms);
    // Audio already written to the pipe still arrives after the STOP, so rest need not be short.
    // The limit is one minute of sound, 1323000 samples.
    EXPECT_LT(all_audio(rest).size(), 22050u * 60);  // far from the whole text

    // The clock starts before SET is sent, so the 100 ms cover the settings, the answers to SPEAK
    // and the first audio message.
    const auto spoken = Clock::now();
    speak(*module, "<speak>Добър ден.</speak>");
    ASSERT_EQ(module->next_message().value_or(""), "701 BEGIN\n");
    ASSERT_EQ(module->next_message().value_or("").substr(0, 4), "705-");
    EXPECT_LT(Clock::now() - spoken, 100ms);
    EXPECT_EQ(module->until_message_ends().back(), "702 END\n");
}

TEST_F(ModuleTest, PauseEndsTheMessageAtTheNextResumeMark) {
    auto module = started();
    module->send("SET\nvolume=0\n.\n");
    module->reply();
    module->reply();
    // PAUSE goes out in the same write as the message, so it is there to be read while the hundred
    // sentences before the first mark are still being spoken. The module must then finish them,
    // tell __spd_0 and stop before "Второ".
    module->send("SPEAK\n<speak>" + long_text(100) + "<mark name=\"__spd_0\"/>Второ. " +
                 "<mark name=\"__spd_1\"/>Трето.</speak>\n.\nPAUSE\n");
    module->reply();
    EXPECT_EQ(module->reply().value_or(""), "200 OK SPEAKING\n");
    const std::vector<std::string> lines = status_lines(module->until_message_ends());
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"700-__spd_0\n700 INDEX MARK", "704 PAUSE"}));
}

TEST_F(ModuleTest, BadInputIsAnsweredAndTheModuleGoesOn) {
    auto module = started();
    // The text has 12 bytes; the length 13 takes in the literal's closing NUL, so the command line
    // also holds a NUL byte.
    module->send(std::string("\x01\x02\xff\xfe garbage", 13) + "\n");
    EXPECT_EQ(module->reply().value_or(""), "300 ERR UNKNOWN COMMAND\n");
    // The line is far larger than a pipe holds, so the module has to keep reading while it is
    // sent. It must give one answer to the whole line, not one for each part it reads.
    module->send(std::string(3 << 20, 'x') + "\n");  // a 3 MB line
    EXPECT_EQ(module->reply().value_or(""), "300 ERR UNKNOWN COMMAND\n");
    // The whole block gets one answer. The line without a name decides it: 302 for the syntax,
    // although the next line has a bad value.
    module->send("SET\n=5\nrate=abc\n.\n");
    module->reply();
    EXPECT_EQ(module->reply().value_or(""), "302 ERROR BAD SYNTAX\n");

    // Not UTF-8, NUL bytes, characters the voice's code page lacks, tags left open, lines
    // starting with the server's doubled dot: all spoken, nothing lost.
    const std::string odd = std::string("<speak>Д\xff\xc0ъ\0р ☺ 中文 ..да", 30) + "\n..\n<mark";
    EXPECT_EQ(speak(*module, odd), "200 OK SPEAKING\n");
    EXPECT_EQ(module->until_message_ends().back(), "702 END\n");

    // A second SPEAK while speaking is refused; the first goes on.
    speak(*module, "<speak>" + long_text(60) + "</speak>");
    // The body is read to its dot before the refusal, hence 202 and then 301. Meanwhile reply()
    // moves the first message's events to events(), and the 703 below shows that this message was
    // still going on.
    module->send("SPEAK\nДа.\n.\n");
    EXPECT_EQ(module->reply().value_or(""), "202 OK RECEIVING MESSAGE\n");
    EXPECT_EQ(module->reply().value_or(""), "301 ERROR CANT SPEAK\n");
    module->send("STOP\n");
    EXPECT_EQ(module->until_message_ends().back(), "703 STOP\n");

    module->send("LIST VOICES\n");
    EXPECT_EQ(last_line(module->reply().value_or("")), "200 OK VOICE LIST SENT");
    module->send("SPEAK\nнедовършено");  // the server goes away in the middle of a message
    // The end of input without the closing dot must end the module normally, with status 0, and
    // not leave it waiting for the rest.
    module->close_input();
    EXPECT_EQ(module->wait_exit(), 0);
}

TEST_F(ModuleTest, CharactersKeysAndSoundIcons) {
    auto module = started();
    for (const char* command : {"CHAR\nб\n.\n", "CHAR\n \n.\n", "KEY\nshift_a\n.\n",
                                "KEY\nspace\n.\n"}) {
        module->send(command);
        module->reply();
        EXPECT_EQ(module->reply().value_or(""), "200 OK SPEAKING\n") << command;
        const std::vector<std::string> messages = module->until_message_ends();
        EXPECT_EQ(messages.back(), "702 END\n") << command;
        EXPECT_GT(all_audio(messages).size(), 1000u) << command;
    }
    // A sound icon is passed on by name in a 706 event; the module sends no audio for it.
    module->send("SOUND_ICON\nmessage\n.\n");
    module->reply();
    module->reply();
    EXPECT_EQ(status_lines(module->until_message_ends()),
              (std::vector<std::string>{"701 BEGIN", "706-message\n706 ICON", "702 END"}));
}

TEST_F(ModuleTest, VoicesThatCannotBeLoaded) {
    {
        const fs::path config = dir_ / "broken.conf";
        std::ofstream(config) << "KivoVoiceFolder \"" << (dir_ / "nowhere").string() << "\"\n";
        ModuleProcess module(SD_KIVO_PATH, config.string());
        module.send("INIT\n");
        const std::string reply = module.reply().value_or("");
        EXPECT_EQ(last_line(reply), "399 ERR CANT INIT MODULE");
        EXPECT_NE(reply.find("nowhere"), std::string::npos);
        // A default voice that cannot be loaded ends the module with status 1, without a QUIT.
        EXPECT_EQ(module.wait_exit(), 1);
    }
    fs::create_directories(dir_ / "empty");
    // "empty" is relative to the configuration file's folder, so it names the folder just made,
    // which exists but holds no voice. Neither this nor the unknown option may stop the start: the
    // voice is still listed, and choosing it gives the default voice's sound.
    auto module = started("KivoAddVoice \"other\" \"empty\"\n# a comment\nNoSuchOption 1\n");
    module->send("LIST VOICES\n");
    EXPECT_EQ(module->reply().value_or(""),
              "200-kivo\tbg\tnone\n200-other\tbg\tnone\n200 OK VOICE LIST SENT\n");
    const std::string text = "Добър ден.";
    speak(*module, text, "volume=0\nsynthesis_voice=other\n");
    EXPECT_EQ(all_audio(module->until_message_ends()), rendered_speech(text));  // the default
}

// A second voice of the default voice's folder shares its tables and speaks as it does.
TEST_F(ModuleTest, AVoiceOfTheDefaultVoicesFolderSpeaksAsTheDefaultVoice) {
    auto module = started("KivoAddVoice \"twin\" \"" + bundled_voice_folder() + "\"\n");
    const std::string text = "Днес е 25 декември, а пролетта е далеч.";
    speak(*module, text, "volume=0\nsynthesis_voice=twin\n");
    EXPECT_EQ(all_audio(module->until_message_ends()), rendered_speech(text));
}

TEST_F(ModuleTest, AlsaOutputOfItsOwnWhenConfigured) {
    const fs::path capture = dir_ / "captured.wav";
    const fs::path asound = dir_ / "asound.conf";
    // The file plugin writes what is played to the capture file and the null slave discards it, so
    // no sound card is needed. ALSA_CONFIG_PATH below makes the child read this configuration.
    std::ofstream(asound) << "pcm.kivo_test {\n type file\n slave.pcm { type null }\n file \""
                          << capture.string() << "\"\n format \"wav\"\n}\n";
    ModuleProcess module(SD_KIVO_PATH,
                         write_config("KivoAudioOutput \"alsa\"\nKivoAlsaDevice \"kivo_test\"\n"),
                         {"ALSA_CONFIG_PATH=" + asound.string()});
    module.send("INIT\n");
    module.reply();
    module.send("AUDIO\naudio_output_method=server\n.\n");
    module.reply();
    // With ALSA configured, the method "server" is refused while another name, even "pulse", is
    // accepted. The capture file shows that the sound still goes to the configured device.
    EXPECT_EQ(module.reply().value_or(""), "303 ERROR INVALID PARAMETER OR VALUE\n");
    module.send("AUDIO\naudio_output_method=pulse\naudio_alsa_device=NULL\n.\n");
    module.reply();
    EXPECT_EQ(module.reply().value_or(""), "203 OK AUDIO INITIALIZED\n");
    const std::string text = "Добър ден, как сте?";
    speak(module, "<speak>" + text + "</speak>");
    // There is no 705 here because the samples go to the device and not through the pipe.
    EXPECT_EQ(status_lines(module.until_message_ends()),
              (std::vector<std::string>{"701 BEGIN", "702 END"}));
    std::ifstream in(capture, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::vector<std::int16_t> expected = rendered_speech(text);
    // A plain WAV header takes 44 bytes and a sample two. The size is an ASSERT so that memcmp
    // cannot read past a short file. The module is still running at this point, so the samples
    // must have reached the file by 702 END.
    ASSERT_EQ(bytes.size(), 44 + expected.size() * 2);
    EXPECT_EQ(std::memcmp(bytes.data() + 44, expected.data(), expected.size() * 2), 0);
}

// With its own ALSA output the module plays at the device's pace. A stop drops the playback,
// where a card falls silent (a preloaded probe logs when), and 703 STOP follows once the
// playback has ended: the paced device, ALSA's file plugin, first writes out the 100 ms
// buffer it holds, where a card would discard it.
TEST_F(ModuleTest, StopEndsAlsaPlaybackWithin100Milliseconds) {
    const fs::path log = dir_ / "paced.log";
    const fs::path drops = dir_ / "drops.log";
    const fs::path asound = dir_ / "asound.conf";
    std::ofstream(asound) << paced_alsa_config("kivo_paced", log);
    ModuleProcess module(SD_KIVO_PATH,
                         write_config("KivoAudioOutput \"alsa\"\nKivoAlsaDevice \"kivo_paced\"\n"),
                         {"ALSA_CONFIG_PATH=" + asound.string(),
                          std::string("LD_PRELOAD=") + ALSA_DROP_PROBE_PATH,
                          "KIVO_ALSA_DROP_LOG=" + drops.string(),
                          "ASAN_OPTIONS=verify_asan_link_order=0"});
    // Both commands go out at once and have three answers together: one for INIT and two for
    // AUDIO.
    module.send("INIT\nAUDIO\naudio_output_method=alsa\n.\n");
    module.reply();
    module.reply();
    module.reply();
    speak(module, "<speak>" + long_text(40) + "</speak>");
    ASSERT_TRUE(wait_until_heard(log, 0.3));
    const auto stop_sent = Clock::now();
    const std::int64_t stop_ns = monotonic_ns();
    module.send("STOP\n");
    EXPECT_EQ(module.until_message_ends().back(), "703 STOP\n");
    // 100 ms for the stop itself and 100 ms for the buffer the paced device still writes out.
    EXPECT_LT(Clock::now() - stop_sent, 100ms + 100ms);
    std::ifstream drop_lines(drops);
    long long dropped_at = 0;
    // The first number in the log is the first drop. It must not be earlier than the STOP, so a
    // drop made before it fails the test. Nanoseconds divided by 1e6 give milliseconds.
    ASSERT_TRUE(drop_lines >> dropped_at) << "the playback was not dropped";
    EXPECT_GE(dropped_at, stop_ns);
    EXPECT_LT(static_cast<double>(dropped_at - stop_ns) / 1e6, 100.0);

    // The next message is heard at once.
    const std::int64_t before = paced_log(log).back().bytes_so_far;
    const auto spoken = Clock::now();
    speak(module, "<speak>Добър ден.</speak>");
    ASSERT_EQ(module.next_message().value_or(""), "701 BEGIN\n");
    // The log counts bytes over both messages, so what was already played is turned into seconds
    // and 10 ms added: the wait ends once that much more has been heard.
    ASSERT_TRUE(wait_until_heard(log, static_cast<double>(before) / paced_bytes_per_second + 0.01));
    EXPECT_LT(Clock::now() - spoken, 100ms);
    EXPECT_EQ(module.until_message_ends().back(), "702 END\n");
}

}  // namespace
