# The main example: loads the package and shows what it offers.
puts "Vorn [package present Vorn] loaded from $gimgHome"
puts [calc]
puts "Disk space here: [calc freeDisk .] bytes"
exit
