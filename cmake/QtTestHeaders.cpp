// Compiles Qt's widget headers once for every Qt test program; see
// trellan_add_test.
