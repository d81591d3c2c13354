#!/usr/bin/env bash
# The main job on a simulated network: installs what is missing, builds,
# starts a simulated gateway node, and runs the Velquist service (with the
# library) against it in a fresh working folder. The network sends text
# messages and LIP location reports; the service stores them in SQLite. The
# script prints both tables. Then a small program makes a call with speech:
# the network plays coded speech into it, which the library decodes onto a
# wave-out device (ALSA's file plugin, a WAV file), and the program streams
# PCM speech into it, which the library codes for the network. The script
# stops everything it started and says where the folder is.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
./scripts/deps.sh
# A build folder of its own without the tests and benchmarks, which the
# product does not need; it builds only what the demo runs: the service (with
# the library), the simulated network and the speech program.
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKORVALDEN_BENCH=OFF >/dev/null
cmake --build build/demo -j"$(nproc)" --target velquist korvalden-demo-network korvalden-speech-demo

bin=$top/build/demo
work=$(mktemp -d /tmp/korvalden-demo-XXXXXX)
# A loopback address of its own, so the demo meets no other gateway on the
# library's default gateway port.
address_hex=7F4D0001   # 127.77.0.1
pin=4711

# Config.txt: the sample, with gateway 0 at the simulated node and a PIN.
sed -e 's#^72/0/.*#72/0/127.077.000.001/Demo gateway\r#' -e "s#^71/PIN/-#71/PIN/$pin#" \
    tools/Config.txt > "$work/Config.txt"
printf '[General]\r\nWaitMessage=500\r\nLogActivated=1\r\n' > "$work/SDSConfig.ini"
sqlite3 "$work/SDSLocation.db" < service/schema.sql

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

"$bin/tools/demo/korvalden-demo-network" --address "$address_hex" --port 42380 --pin "$pin" \
  --frames tests/data/acelp/speech_a.frames > "$work/network.log" 2>&1 &
pids+=($!)
"$bin/velquist" --dir "$work" --config "$work/SDSConfig.ini" > "$work/velquist.out" 2>&1 &
velquist=$!
pids+=($velquist)

# The service writes while the script reads: wait for its lock, do not fail on it.
query() { sqlite3 -cmd ".timeout 5000" "$@"; }

echo "Waiting for the messages to reach the database ..."
for _ in $(seq 1 150); do
  texts=$(query "$work/SDSLocation.db" "SELECT count(*) FROM messq;")
  places=$(query "$work/SDSLocation.db" "SELECT count(*) FROM locations;")
  [ "$texts" -ge 3 ] && [ "$places" -ge 3 ] && break
  sleep 0.2
done

echo
echo "== messq"
query -header -column "$work/SDSLocation.db" "SELECT * FROM messq;"
echo
echo "== locations"
query -header -column "$work/SDSLocation.db" "SELECT * FROM locations;"

kill -TERM "$velquist"
status=0
wait "$velquist" || status=$?
echo
echo "velquist stopped with exit status $status"
echo "== Velquist.log.txt"
cat "$work/Velquist.log.txt" 2>/dev/null || true

echo
echo "== a call with speech"
wav=$work/received.wav
(cd "$work" && KORVALDEN_WAVE_OUT="file:FILE=$wav,FORMAT=wav" \
  "$bin/tools/demo/korvalden-speech-demo" "$top/tests/data/acelp/speech_a.pcm" 8)
expected=tests/data/acelp/speech_a.out.pcm
bytes=$(stat -c %s "$expected")
# The file plugin writes a 44-byte WAV header before the samples.
if [ "$(stat -c %s "$wav")" -eq $((44 + bytes)) ] && tail -c "$bytes" "$wav" | cmp -s - "$expected"; then
  echo "received.wav: its $((bytes / 2)) samples equal $expected"
else
  echo "received.wav: its samples differ from $expected"
fi
cleanup
trap - EXIT
echo
echo "== the network's last lines"
grep "speech frames received" "$work/network.log" || true
tail -n 3 "$work/network.log"
echo
echo "Working folder: $work (Config.txt, SDSConfig.ini, SDSLocation.db, Data/, logs)"
