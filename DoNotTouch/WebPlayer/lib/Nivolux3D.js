// Nivolux3D: the page's entry point. The page names no canvas: the flavour's own canvases
// "Nivolux3D-Canvas" and "Nivolux3D-Canvas2D" are used. The light is smooth.
(function (Varirer) {
"use strict";
Varirer.useLightBands("smooth");

// The page calls initWebGL(true) when it has loaded.
window.initWebGL = function (fullScreen) {
  return Varirer.start(document.getElementById("Nivolux3D-Canvas"),
                       document.getElementById("Nivolux3D-Canvas2D"), fullScreen);
};
})(window.Varirer = window.Varirer || {});
