/* A call that carries speech both ways: starts the library (Config.txt of the
 * current folder), calls radio 2002 once the gateway is connected, plays the
 * speech it receives on wave-out device 0 (KORVALDEN_WAVE_OUT names it) and
 * streams a PCM file into the call as its own speech, then ends the call.
 *
 *   korvalden-speech-demo speech.pcm seconds */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "korvalden/KorvaldenApi.h"

static void Sleep(unsigned ms)
{
    usleep(ms * 1000u);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s speech.pcm seconds\n", argv[0]);
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (in == NULL) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const unsigned seconds = (unsigned)strtoul(argv[2], NULL, 10);
    if (KorvaldenApiStartup(20090219) != 0) {
        fprintf(stderr, "the library did not start\n");
        return 1;
    }
    KorvaldenApiConnectionRecord connection;
    int connected = 0;
    for (int i = 0; i < 200 && !connected; ++i, Sleep(50))
        connected = KorvaldenApiGetConnectionStatus2(&connection) == 1;
    int32_t call = -1;
    for (int i = 0; i < 100 && connected && call <= 0; ++i, Sleep(50)) {
        TetraAddress party;
        memset(&party, 0, sizeof(party));
        party.kind = TETRA_ADDRESS_TSI;
        party.u.tsi.ssi = 2002;
        call = CallSetup2(&party, 0, 0, 0);
    }
    CallInfo info;
    int up = 0;
    for (int i = 0; i < 200 && call > 0 && !up; ++i, Sleep(50))
        up = CallGetCallParameter(call, &info) == 0 && info.phase == 0;
    if (!up) {
        fprintf(stderr, "no call to radio 2002\n");
        KorvaldenApiShutdown();
        return 1;
    }
    printf("speech: call %d to radio 2002 connected\n", call);
    /* Front centre only: one channel, so the file holds the decoded speech as it is. */
    int32_t out = AudioSetWavOut(call, 0, 0x4);
    int32_t stream = AudioSetStreamIn(call, 1);
    printf("speech: AudioSetWavOut %d, AudioSetStreamIn %d\n", out, stream);
    unsigned blocks = 0;
    SpeechBlock block;
    for (unsigned ms = 0; ms < seconds * 1000u; ms += 20, Sleep(20)) {
        uint32_t level = 0;
        if (AudioStreamInGetBufferLevel(call, &level) != 0)
            break;
        /* Two blocks ahead of the library's 60 ms pace. */
        while (level < 2 && fread(block.samples, sizeof(block.samples), 1, in) == 1) {
            AudioStreamInSendSpeech(call, block);
            ++blocks;
            ++level;
        }
    }
    fclose(in);
    printf("speech: %u blocks of 60 ms streamed into the call\n", blocks);
    CallDeleteItem(call);
    Sleep(200);
    KorvaldenApiShutdown();
    printf("speech: done\n");
    return out == 0 && stream == 0 ? 0 : 1;
}
