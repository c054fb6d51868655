// A module that exists only to carry the version resource beside it.
extern "C" __declspec(dllexport) int VersionFixtureMarker() { return 1; }
