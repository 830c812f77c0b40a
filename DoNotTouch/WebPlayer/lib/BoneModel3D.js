// BoneModel3D: a model moved by its bone animations (setBV vertices and setMatrix frames).
(function (Varirer) {
"use strict";
var Model3D = Varirer.Model3D;

var BoneModel3D = function () {};
BoneModel3D.prototype = new Model3D();
BoneModel3D.prototype.animated = true;

Varirer.BoneModel3D = BoneModel3D;
})(window.Varirer = window.Varirer || {});
