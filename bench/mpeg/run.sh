#!/bin/sh
# Times the decoder's four speed jobs against ffmpeg -threads 1 (with and without its SIMD).
# Usage: bench/mpeg/run.sh ?build dir? (default build/release). Needs ffmpeg, wish and Xvfb.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
ff -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 250 -c:v mpeg2video -b:v 20M -bf 2 hd.m2v
ff -f lavfi -i testsrc2=size=720x576:rate=25 -frames:v 400 -c:v mpeg2video -b:v 6M -flags +ildct+ilme -bf 2 \
  -f vob sd.vob
ff -f lavfi -i testsrc2=size=720x576:rate=25 -frames:v 150 -c:v mpeg2video -b:v 6M -bf 2 ppm.m2v
ff -f lavfi -i testsrc2=size=352x288:rate=25 -frames:v 1500 -c:v mpeg1video -b:v 1M -bf 2 -f mpeg cif.mpg
mkdir out
cat > jobs.tcl <<'TCL'
lappend auto_path $env(VORN_PKG_DIR)
package require Vorn
proc job {label args} {
    set t [clock milliseconds]
    mpeg2d create j {*}$args
    mpeg2d next j 100000
    puts [format "%-44s %6d ms" $label [expr {[clock milliseconds] - $t}]]
    mpeg2d delete j
}
job "1920x1080 20 Mbit/s 250 frames, -o9" -b hd.m2v -q -o9 none
job "720x576 interlaced .vob 400 frames, -o0" -b sd.vob -q -o0 out/f%d%c
job "720x576 150 frames, -o3" -b ppm.m2v -q -o3 out/p%d
job "352x288 .mpg 1500 frames, dithered" -b cif.mpg -q -o4 cif
set t [clock milliseconds]
set id [rimage open cif.mpg]
set volumes 1
while {[set v [rimage volume $id 0]] > $volumes} { set volumes $v }
puts [format "%-44s %6d ms" "352x288 .mpg as an image, $volumes volumes" [expr {[clock milliseconds] - $t}]]
exit
TCL
VORN_PKG_DIR=$build/vorn xvfb-run -a wish jobs.tcl
for flags in "" "-cpuflags 0"; do
  for f in hd.m2v sd.vob ppm.m2v cif.mpg; do
    start=$(date +%s%N)
    ffmpeg -hide_banner -loglevel error -threads 1 $flags -i $f -f null -
    echo "ffmpeg $flags $f: $(( ($(date +%s%N) - start) / 1000000 )) ms"
  done
done
