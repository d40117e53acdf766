#!/bin/sh
# Makes the tiny video fixtures and the frames ffmpeg decodes from them (raw planar YUV of the
# display size, every frame in order). Run from this folder; the tests do not need ffmpeg.
set -e
cd "$(dirname "$0")"
src="-f lavfi -i testsrc2=size=56x40:rate=25"
enc() { out=$1; shift; ffmpeg -hide_banner -loglevel error -y $src -frames:v 7 "$@" "$out"; }
dec() { ffmpeg -hide_banner -loglevel error -y -idct faani -i "$1" -fps_mode passthrough -f rawvideo -pix_fmt "$2" "${1%.*}.yuv"; }

enc m1.m1v -c:v mpeg1video -bf 2 -g 5 -q:v 3
enc m1esc.m1v -c:v mpeg1video -bf 1 -g 4 -q:v 1 -qmin 1
enc m2.m2v -c:v mpeg2video -bf 2 -g 5 -q:v 2
enc m2rare.m2v -c:v mpeg2video -bf 2 -g 5 -q:v 1 -qmin 1 -intra_vlc 1 -alternate_scan 1 -dc 10
enc m2nl.m2v -c:v mpeg2video -bf 1 -g 5 -non_linear_quant 1 -qmax 28 -b:v 200k -mbd rd -mpv_flags +qp_rd -dc 9
enc m2mat.m2v -c:v mpeg2video -bf 1 -g 5 -q:v 4 -dc 11 \
  -intra_matrix 8,9,10,11,12,13,14,15,9,10,11,12,13,14,15,16,10,11,12,13,14,15,16,17,11,12,13,14,15,16,17,18,12,13,14,15,16,17,18,19,13,14,15,16,17,18,19,20,14,15,16,17,18,19,20,21,15,16,17,18,19,20,21,22 \
  -inter_matrix 16,17,18,19,20,21,22,23,17,18,19,20,21,22,23,24,18,19,20,21,22,23,24,25,19,20,21,22,23,24,25,26,20,21,22,23,24,25,26,27,21,22,23,24,25,26,27,28,22,23,24,25,26,27,28,29,23,24,25,26,27,28,29,30
enc m2il.m2v -c:v mpeg2video -bf 2 -g 5 -q:v 3 -flags +ildct+ilme -top 1
enc m2422.m2v -c:v mpeg2video -bf 1 -g 5 -q:v 3 -pix_fmt yuv422p -flags +ildct+ilme
enc m1sys.mpg -c:v mpeg1video -bf 1 -g 5 -q:v 4 -f mpeg
# Closed groups, each after a sequence header: a stream cut at its start decodes from the next one.
src="-f lavfi -i testsrc2=size=56x40:rate=25 -frames:v 8"
gops="-bf 1 -g 4 -flags +cgop -sc_threshold 1000000000 -q:v 3"
ffmpeg -hide_banner -loglevel error -y $src -c:v mpeg1video $gops gops.m1v
ffmpeg -hide_banner -loglevel error -y $src -c:v mpeg2video $gops gops2.m2v
src="-f lavfi -i testsrc2=size=56x40:rate=25"
ffmpeg -hide_banner -loglevel error -y $src -f lavfi -i sine=frequency=440:sample_rate=48000 -frames:v 7 -t 0.28 \
  -c:v mpeg2video -bf 1 -g 5 -q:v 4 -c:a mp2 -f vob m2ps.vob

for f in m1.m1v m1esc.m1v m2.m2v m2rare.m2v m2nl.m2v m2mat.m2v m2il.m2v m1sys.mpg m2ps.vob gops.m1v gops2.m2v; do
  dec $f yuv420p
done
dec m2422.m2v yuv422p

# Hand-built streams: what an encoder does not write. ffmpeg decodes the single-layer ones.
python3 make_streams.py
python3 make_codes.py
for f in fullpel.m1v codes.m2v fields.m2v dp_whole.m2v snr_single.m2v; do dec $f yuv420p; done
dec c444.m2v yuv444p
