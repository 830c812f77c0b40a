// Nivolux3D: the page's entry point. The page names no canvas: the flavour's own canvases
// "Nivolux3D-Canvas" and "Nivolux3D-Canvas2D" are used.
function initWebGL(fullScreen) {
  return startVarirerPlayer(document.getElementById("Nivolux3D-Canvas"),
                            document.getElementById("Nivolux3D-Canvas2D"), fullScreen);
}
