// Kestrum3D: the page's entry point. The page names its canvases after the story:
// initWebGL("story-Canvas", "story-Canvas2D", true).
function initWebGL(canvasId, canvas2DId, fullScreen) {
  return startVarirerPlayer(document.getElementById(canvasId), document.getElementById(canvas2DId),
                            fullScreen);
}
