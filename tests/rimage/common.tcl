# Shared set-up of the rimage tests: the package, scratch files and raw pixel access to the
# package's own BSQ files, so results are read back independently of the command under test.
package require tcltest 2
namespace import -force ::tcltest::*
package require Vorn

proc scratch {name} {
    file join [temporaryDirectory] rimage-[pid]-$name
}

# Sample codes of binary format for the pixel types, host order being little-endian.
array set sampleCode {BYTE cu SHORT s USHORT su LONG i FLOAT r}
array set sampleSize {BYTE 1 SHORT 2 USHORT 2 LONG 4 FLOAT 4}

# Makes an own-format BSQ file of the given samples (band by band, row by row) and answers its path.
proc makeImage {name pixel columns rows bands values} {
    set path [scratch $name]
    rimage create overwrite -file $path -imgid BSQ -pixel $pixel -columns $columns -rows $rows \
        -nbands $bands -offset 128 -block 1 -nindices 0 -msbf 0
    set ::dataOffset($path) [rimage cget $path -offset]
    set f [open $path r+]
    fconfigure $f -translation binary
    seek $f $::dataOffset($path)
    puts -nonewline $f [binary format $::sampleCode($pixel)* $values]
    close $f
    return $path
}

# The samples of an own-format BSQ file as written to disk.
proc readImage {path pixel count} {
    set f [open $path r]
    fconfigure $f -translation binary
    seek $f $::dataOffset($path)
    set data [read $f [expr {$count * $::sampleSize($pixel)}]]
    close $f
    binary scan $data $::sampleCode($pixel)* values
    return $values
}

# Floats of a FLOAT file rounded for comparison with frozen values.
proc rounded {values {digits 4}} {
    lmap v $values {format %.${digits}f $v}
}

# Closes every image the tests left open, so each test starts from an empty store.
proc closeAll {} {
    foreach tag [rimage list tag] {
        rimage unlock $tag
        while {[catch {rimage close $tag}] == 0} {}
    }
}
