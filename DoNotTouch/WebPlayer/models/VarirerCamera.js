// The camera of row 0. It is never drawn in the player; it only holds the row's place.
var VarirerCamera = function () {
  this.init();
  this.initBuffers();
};
VarirerCamera.prototype = new Model3D();
