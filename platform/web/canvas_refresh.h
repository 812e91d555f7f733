// The picture to the canvas, at the browser's own frames.
#pragma once

// Takes the page's canvas (Module.canvas) and its 2D context; on failure, why, in words.
const char* startCanvas();

// From now on, at each frame the browser draws, shows the page in the palette's colours
// where either changed since the last; until stopRefresh.
void startRefresh();
void stopRefresh();
