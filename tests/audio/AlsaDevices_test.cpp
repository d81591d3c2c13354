// Audio channels on ALSA without a sound card: the "file" plugin writes what
// a wave-out plays into a WAV file, "null" records silence at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "audio/AudioChannel.h"

namespace {

// Parses the WAV file at path. The channel count comes from header bytes 22 and 23, then chunks
// are walked from offset 12 up to the data chunk, whose 16-bit little-endian samples are returned.
// A file under 44 bytes gives channels 0 and no samples, and a file with no data chunk gives no
// samples.
std::vector<std::int16_t> WavSamples(const std::string& path, std::uint16_t& channels)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> d { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    channels = 0;
    if (d.size() < 44)
        return {};
    channels = static_cast<std::uint16_t>(d[22] | (d[23] << 8));
    std::size_t at = 12;
    while (at + 8 <= d.size()) {
        const std::string id(
            d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const std::size_t size = d[at + 4] | (d[at + 5] << 8) | (d[at + 6] << 16) | (std::size_t { d[at + 7] } << 24);
        if (id == "data") {
            // The size is capped at the bytes left, so a header that claims more than the file
            // holds cannot read past d. Halving drops an odd last byte.
            std::vector<std::int16_t> s((std::min(size, d.size() - at - 8)) / 2);
            for (std::size_t i = 0; i < s.size(); ++i)
                s[i] = static_cast<std::int16_t>(d[at + 8 + 2 * i] | (d[at + 9 + 2 * i] << 8));
            return s;
        }
        // A chunk's size leaves out its 8-byte id and length.
        at += 8 + size;
    }
    return {};
}

class AlsaDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/korvalden-alsa-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        wav = std::string(folder) + "/out.wav";
        // The ';' separates PCM names, which may hold commas.
        setenv("KORVALDEN_WAVE_OUT", ("file:FILE=" + wav + ",FORMAT=wav;null").c_str(), 1);
        setenv("KORVALDEN_WAVE_IN", "null", 1);
        devices = MakeAlsaAudioDevices();
        // Unset right after construction, so only these devices see the settings.
        unsetenv("KORVALDEN_WAVE_OUT");
        unsetenv("KORVALDEN_WAVE_IN");
        channel.SetDevices(devices.get());
        channel.Claim(1);
    }
    void TearDown() override
    {
        channel.CloseAll();
        std::remove(wav.c_str());
        rmdir(wav.substr(0, wav.rfind('/')).c_str());
    }

    std::string wav;
    std::unique_ptr<IAudioDevices> devices;
    CAudioChannel channel;
};

TEST_F(AlsaDevices, AStereoWaveOutWritesEverySampleToBothSides)
{
    // One wave-out per name in the list: the WAV file, then null.
    ASSERT_EQ(devices->WaveOutCount(), 2u);
    ASSERT_EQ(channel.OpenWaveOut(0, 0x3), AudioPathResult::Ok);
    channel.EnableDecoder(true);
    std::vector<std::int16_t> played;
    for (int k = 0; k < 6; ++k) {
        SpeechBlock b {};
        // Sample j of the run is 7j - 9000, from -9000 up to 11153 at j = 2879. Every position
        // differs, so a lost or shifted sample fails the loop below.
        for (int i = 0; i < 480; ++i)
            b.samples[i] = static_cast<std::int16_t>((k * 480 + i) * 7 - 9000);
        ASSERT_EQ(channel.PlaySpeech(b.samples, 480), 0);
        played.insert(played.end(), b.samples, b.samples + 480);
    }
    channel.CloseWaveOut();
    std::uint16_t channels = 0;
    const std::vector<std::int16_t> s = WavSamples(wav, channels);
    EXPECT_EQ(channels, 2);
    // Mask 0x3 makes the wave-out stereo, so each of the 2880 samples appears as a left and right
    // pair: 5760 in the file.
    ASSERT_EQ(s.size(), 2 * played.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(s[2 * i], played[i]) << i;
        ASSERT_EQ(s[2 * i + 1], played[i]) << i;
    }
}

TEST_F(AlsaDevices, WaveInFromNullRecordsSilence)
{
    ASSERT_EQ(channel.OpenWaveIn(0), AudioPathResult::Ok);
    channel.EnableEncoder(true);
    auto encoder = std::make_unique<SpeechEncoderState>();
    SpeechEncoderReset(*encoder);
    const std::int16_t silence[240] = {};
    std::uint8_t counter = 0, sequence = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        SpeechFrame f1, f2, e1, e2;
        // Null has a block at once and it is silence, so the frames match a reset encoder fed 240
        // zeros twice per read, with its state kept across the four reads.
        ASSERT_TRUE(channel.ReadWaveIn(k, counter, sequence, f1, f2)) << "null records at once";
        SpeechEncode(silence, e1.data(), *encoder);
        SpeechEncode(silence, e2.data(), *encoder);
        EXPECT_EQ(f1, e1);
        EXPECT_EQ(f2, e2);
    }
}

TEST_F(AlsaDevices, ADevicePastTheListGivesItsCode)
{
    EXPECT_EQ(channel.OpenWaveOut(2, 0x3), AudioPathResult::NoSuchDevice);
    // KORVALDEN_WAVE_IN names one device, so device 1 is past the list and the failed open leaves
    // no wave-in.
    EXPECT_NE(channel.OpenWaveIn(1), AudioPathResult::Ok);
    EXPECT_EQ(channel.WaveInDevice(), kNoAudioDevice);
}

} // namespace
