# Facts the tools report about the fixtures.
set fixture(palette.tif) {x0 {300.0} y0 {930.0} dx {30.0} dy {30.0} entry5 {5 250 35}}
set fixture(e74.lan) {x0 {1000.0} y0 {5000.0} dx {2.0} dy {3.0}}
