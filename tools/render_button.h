#pragma once

// quilma-bmp button OUT.png W H LOOK STATE SCHEME [CAPTION]: one push button rendered
// offscreen; pixels outside its shape are transparent. args start after "button".
int renderButton(int argc, char **argv);
