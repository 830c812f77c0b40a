// Model2D: a flat picture of a background, effect or fade row, laid out by its own vertex
// coordinates in the 100 x 100 overlay square.
(function (Varirer) {
"use strict";
var Model3D = Varirer.Model3D;

var Model2D = function () {};
Model2D.prototype = new Model3D();
Model2D.prototype.flat = true;

Varirer.Model2D = Model2D;
})(window.Varirer = window.Varirer || {});
