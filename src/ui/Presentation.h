#pragma once
// Which way the mosaic viewer reaches the screen. VELMORA_PRESENTATION=raster|gl chooses; without
// it, OpenGL wherever a context on a GPU can be made (a renderer on the CPU only when asked for).
// OpenGL asked for and not to be had gives the raster way and one warning line (stderr).

namespace velmora {

enum class Presentation { Raster, Gl };

// Needs the application object; the test for OpenGL runs once per process.
Presentation ChoosePresentation();

} // namespace velmora
