#pragma once

// Where the GL can only be Mesa's software rasterizer (core/software_gl.hpp) the page is painted
// without the engine's compositing: the page process sends its frames as pictures in shared memory,
// and this process shows them without GL.
namespace pelto {

// Whether the engine composites the page, through the GPU; probed once.
bool composites_on_gpu();

// Painted so, nothing in this process draws with GL, yet two libraries would load a GL driver here:
// Mesa's software driver and the compiler it links, 16 MB of this process's own memory. The engine
// opens a GL display at the first page load, and on X11 the toolkit asks the X server for GL when it
// opens the display (unless another program of the toolkit did so before on that display). Where
// the page is not composited, this has both take GL as absent, once and for the life of the
// process, and puts the environment back as it was: the page processes, started later, load their
// driver as before, and so does any program started from here. Switches of the user's for either
// are left alone. Before any thread starts and before the display opens.
void keep_gl_drivers_out_of_this_process();

}  // namespace pelto
