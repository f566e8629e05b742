// Compiles GoogleTest's header once for every GoogleTest program; see
// trellan_add_test.
