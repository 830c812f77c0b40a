// Material: the colours of one material of a model, its texture and toon values; initTexture
// loads an image of the package into a texture.
(function (Varirer) {
"use strict";

var Material = function (r, g, b, a, diffuse, ambient, emissive, specular, power, texture, tr, tg, tb, toon) {
  this.color = [r, g, b, a];
  this.diffuse = diffuse;
  this.ambient = ambient;  // already scaled by the writer
  this.emissive = emissive;
  this.specular = specular;
  this.power = power;
  // "Fukidashi": the balloon material that shows the words; else a texture or null.
  this.balloon = texture === "Fukidashi";
  this.texture = this.balloon ? null : (texture || null);
  this.toonColor = [tr || 0, tg || 0, tb || 0];
  this.toonTexture = toon || null;
};

// The WebGL context the story's models and textures are made with, and the textures asked for.
var context = null;
var textures = [];
// Called whenever a texture's image has loaded or failed, so that a page at rest draws it.
var settledListeners = [];

// The story's models are about to be made on gl.
function beginLoading(gl) {
  context = gl;
  textures = [];
}

function currentContext() { return context; }

function isPowerOfTwo(n) { return (n & (n - 1)) === 0; }

// A texture whose image loads in the background; until then it is one white pixel. Images whose
// sides are not powers of two are scaled up to the next ones so that they can repeat.
function initTexture(url) {
  var gl = context;
  var texture = { glTexture: gl.createTexture(), loaded: false, failed: false, url: url };
  gl.bindTexture(gl.TEXTURE_2D, texture.glTexture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([255, 255, 255, 255]));
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  var image = new Image();
  image.onload = function () {
    var source = image;
    if (!isPowerOfTwo(image.width) || !isPowerOfTwo(image.height)) {
      var canvas = document.createElement("canvas");
      canvas.width = Math.pow(2, Math.ceil(Math.log2(image.width)));
      canvas.height = Math.pow(2, Math.ceil(Math.log2(image.height)));
      canvas.getContext("2d").drawImage(image, 0, 0, canvas.width, canvas.height);
      source = canvas;
    }
    gl.bindTexture(gl.TEXTURE_2D, texture.glTexture);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.REPEAT);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.REPEAT);
    texture.loaded = true;
    textureSettled();
  };
  image.onerror = function () {
    texture.failed = true;
    console.warn("texture not found: " + url);
    textureSettled();
  };
  image.src = url;
  textures.push(texture);
  return texture;
}

function textureSettled() {
  settledListeners.forEach(function (listener) { listener(); });
}

// listener() is called each time one of the story's textures has loaded or failed.
function whenTextureSettles(listener) { settledListeners.push(listener); }

// How many of the story's textures show their images.
function texturesLoaded() {
  var n = 0;
  for (var i = 0; i < textures.length; i++) if (textures[i].loaded) n++;
  return n;
}

function texturesSettled() {
  for (var i = 0; i < textures.length; i++) {
    if (!textures[i].loaded && !textures[i].failed) return false;
  }
  return true;
}

Varirer.Material = Material;
Varirer.initTexture = initTexture;
Varirer.texturesSettled = texturesSettled;
Varirer.texturesLoaded = texturesLoaded;
Varirer.whenTextureSettles = whenTextureSettles;
Varirer.beginLoading = beginLoading;
Varirer.currentContext = currentContext;
})(window.Varirer = window.Varirer || {});
