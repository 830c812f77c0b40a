// Kestrum3D: the page's entry point. The page names its canvases after the story:
// initWebGL("story-Canvas", "story-Canvas2D", true). The light falls in toon bands.
(function (Varirer) {
"use strict";
Varirer.useLightBands("toon");

window.initWebGL = function (canvasId, canvas2DId, fullScreen) {
  return Varirer.start(document.getElementById(canvasId), document.getElementById(canvas2DId),
                       fullScreen);
};
})(window.Varirer = window.Varirer || {});
