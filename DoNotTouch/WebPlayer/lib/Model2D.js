// Model2D: a flat picture of a background, effect or fade row, laid out by its own vertex
// coordinates in the 100 x 100 overlay square.
var Model2D = function () {};
Model2D.prototype = new Model3D();
Model2D.prototype.flat = true;
