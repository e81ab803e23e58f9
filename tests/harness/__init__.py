"""What the Python tests of the games share: the checks and waits
(checks), the map fixture and key scripts (fixtures), reading pictures back
(pictures), the private X server (xvfb), the game on an X display (x11) and
under Wine (wine), the sanitizers' reports (sanitizers), the waits and checks
of a game in play whichever way it runs (play), the sound through a private
PulseAudio (sound) and the scenarios the desktop game and the Windows game
share (scenarios). The suites find it on PYTHONPATH (the tests/ folder),
which CTest and the make targets set."""
