// Keeps the support library non-empty, and holds every build of the tests to
// the target's own plain char: unsigned on ARM (the boxes' CPUs). A flag that
// made it signed there would hide what the armhf run is for.
#if defined(__arm__) || defined(__aarch64__)
static_assert(static_cast<char>(-1) > 0, "plain char must stay unsigned on ARM (no -fsigned-char)");
#endif
